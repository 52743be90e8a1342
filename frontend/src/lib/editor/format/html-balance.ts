const VOID = new Set([
  'area', 'base', 'basefont', 'bgsound', 'br', 'col', 'embed', 'frame', 'hr', 'img', 'input', 'keygen', 'link', 'meta',
  'param', 'source', 'track', 'wbr',
]);

/** Elements whose content the HTML parser reads by other rules, or that change the parser's state. */
const OTHER_RULES = new Set([
  'script', 'style', 'textarea', 'title', 'xmp', 'iframe', 'noembed', 'noframes', 'noscript', 'plaintext', 'template',
  'svg', 'math', 'select', 'html', 'head', 'body', 'frameset', 'image',
]);

const TAG_NAME = /[^\t\n\f\r />]*/y;
// after a tag name: attributes (a name, maybe "=" and a value) up to the closing ">"
const ATTRIBUTES =
  /(?:[\t\n\f\r /]+(?![\t\n\f\r /])|[^\t\n\f\r />][^\t\n\f\r />=]*(?![^\t\n\f\r />=])(?:[\t\n\f\r ]*=[\t\n\f\r ]*(?:"[^"]*"|'[^']*'|[^\t\n\f\r >"'][^\t\n\f\r >]*(?![^\t\n\f\r >]))|(?![\t\n\f\r ]*=)))*>/y;

/** The end of a start tag's attributes (the index after its ">"), or -1 if it does not end. */
function endOfStartTag(html: string, from: number): number {
  ATTRIBUTES.lastIndex = from;
  return ATTRIBUTES.test(html) ? ATTRIBUTES.lastIndex : -1;
}

/**
 * Whether the HTML parser leaves the given HTML as it found its context: every element it opens
 * closed in order, every comment ended, no element read by other rules. Such HTML reads the
 * same alone as among other blocks; anything else (an unclosed `<u>` or `<div>`, a stray end
 * tag) may carry into the HTML that follows it.
 */
export function isSelfContainedHtml(html: string): boolean {
  const open: string[] = [];
  for (let i = html.indexOf('<'); i >= 0; i = html.indexOf('<', i)) {
    const next = html[i + 1] ?? '';
    if (html.startsWith('<!--', i)) {
      const end = html.indexOf('-->', i + 4);
      if (end < 0 || html.startsWith('<!-->', i) || html.startsWith('<!--->', i) || html.slice(i, end).includes('--!>')) return false;
      i = end + 3;
    } else if (next === '!' || next === '?') {
      return false;
    } else if (next === '/') {
      if (!/[a-z]/i.test(html[i + 2] ?? '')) return false;
      TAG_NAME.lastIndex = i + 2;
      const name = TAG_NAME.exec(html)![0].toLowerCase();
      const end = html.indexOf('>', i);
      if (end < 0 || /["']/.test(html.slice(i, end)) || open.pop() !== name) return false;
      i = end + 1;
    } else if (/[a-z]/i.test(next)) {
      TAG_NAME.lastIndex = i + 1;
      const name = TAG_NAME.exec(html)![0].toLowerCase();
      if (OTHER_RULES.has(name)) return false;
      const end = endOfStartTag(html, i + 1 + name.length);
      if (end < 0) return false;
      if (!VOID.has(name)) open.push(name);
      i = end;
    } else {
      i++;
    }
  }
  return open.length === 0;
}
