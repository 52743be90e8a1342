import { RAW_HTML_BLOCK, RAW_HTML_INLINE } from '../schema/raw-html';

/**
 * Which HTML in a note the editor reads into its own nodes and which it keeps as source.
 *
 * Read as before: HTML blocks opening with an element the editor (or the older one, which stored
 * HTML) writes — paragraphs, headings, lists, quotes, code, tables, figures and images, rules,
 * the own `div`s and `span`s (column groups, entities, math) — and inline tags the marks stand
 * for (`u`, `s`, `del`, `strong`, `em`, `code`, links, `span`s, `br`) when they open and close
 * within their text. Everything else (comments, `<details>`, `<kbd>`, `<sub>`, unknown tags, a
 * tag left open) is kept exactly: one HTML block as a raw block, one tag or comment as a raw
 * inline atom.
 */

interface Token {
  type: string;
  content: string;
  children: Token[] | null;
}

interface CoreState {
  tokens: Token[];
}

interface MarkdownIt {
  core: { ruler: { push(name: string, fn: (state: CoreState) => void): void } };
  renderer: { rules: Record<string, (tokens: Token[], idx: number) => string> };
  utils: { escapeHtml(text: string): string };
}

/**
 * Blocks read as before, with the attributes each may carry: the elements the older editor
 * stored and the editor writes (an element with other attributes, `<p align="center">`, comes
 * from elsewhere and is kept as written).
 */
const COMMON = ['id', 'class', 'style'];
const READ_BLOCKS: Record<string, readonly string[]> = {
  p: COMMON,
  h1: COMMON,
  h2: COMMON,
  h3: COMMON,
  h4: COMMON,
  h5: COMMON,
  h6: COMMON,
  ul: COMMON,
  ol: [...COMMON, 'start'],
  blockquote: COMMON,
  pre: COMMON,
  table: COMMON,
  img: [...COMMON, 'src', 'alt', 'title', 'width', 'height'],
  hr: COMMON,
  br: COMMON,
};
const MARK_TAGS = new Set(['u', 's', 'del', 'strike', 'b', 'strong', 'i', 'em', 'code', 'a', 'span']);
/**
 * Every element a block read as before may hold: what the editor writes inside its HTML blocks,
 * and the inline formatting of the older editor's HTML (read as its text, as it always was).
 * Anything else (`<picture>`, `<video>`, `<details>`, a comment) keeps the whole block as written.
 */
const READ_INSIDE = new Set([
  ...Object.keys(READ_BLOCKS),
  ...MARK_TAGS,
  'li', 'thead', 'tbody', 'tfoot', 'tr', 'td', 'th', 'colgroup', 'col', 'caption', 'figure', 'figcaption', 'div', 'label', 'input',
  'mark', 'sub', 'sup', 'small', 'ins', 'kbd', 'abbr', 'cite', 'q', 'var', 'samp', 'time',
]);
const ANY_TAG = /<(\/?)([a-zA-Z][a-zA-Z0-9-]*)|<!--/g;
const VOID_READ = new Set(['br']);
/** The editor's own `div`s and `span`s: column groups and columns (also their older forms), entities, math. */
const OWN_ELEMENT =
  /[\s"']data-(?:type\s*=\s*["']?(?:column-group|column|kestry-block-entity|kestry-inline-entity|kestry-inline-task|kestry-inline-event|math-block|math-inline)["'\s>/]|columns?[\s=>/])|[\s"']class\s*=\s*["']?[^"'>]*\bkestry-/i;
const TAG = /^<(\/?)([a-zA-Z][a-zA-Z0-9-]*)(?=[\s/>])/;
const ATTRIBUTE = /[\s"'/]([^\s"'>/=]+)(?:\s*=\s*(?:"[^"]*"|'[^']*'|[^\s"'=<>`]+))?/g;
/** The task list reader's own checkbox, which it puts before a task item's text. */
const TASK_BOX = /^<input class="task-list-item-checkbox"/;

function attributeNames(openingTag: string, nameLength: number): string[] {
  const names: string[] = [];
  const rest = openingTag.slice(1 + nameLength);
  ATTRIBUTE.lastIndex = 0;
  for (let m = ATTRIBUTE.exec(rest); m; m = ATTRIBUTE.exec(rest)) names.push(m[1].toLowerCase());
  return names;
}

/** Whether every element of the HTML is one the editor reads (a comment is none). */
function holdsOnlyReadElements(html: string): boolean {
  ANY_TAG.lastIndex = 0;
  for (let m = ANY_TAG.exec(html); m; m = ANY_TAG.exec(html)) if (!m[2] || !READ_INSIDE.has(m[2].toLowerCase())) return false;
  return true;
}

/** Whether an HTML block is read into the editor's nodes (else it is kept as source). */
export function isReadHtmlBlock(html: string): boolean {
  if (!holdsOnlyReadElements(html)) return false;
  const text = html.trimStart();
  const m = TAG.exec(text);
  if (!m || m[1]) return false;
  const name = m[2].toLowerCase();
  const end = text.indexOf('>');
  const opening = text.slice(0, end < 0 ? undefined : end + 1);
  if (name === 'figure') return true;
  if (name === 'div' || name === 'span') return OWN_ELEMENT.test(opening);
  const allowed = READ_BLOCKS[name];
  if (!allowed) return false;
  return attributeNames(opening, name.length).every((attr) => attr.startsWith('data-') || allowed.includes(attr));
}

/** The inline HTML tags of one inline content that are kept as source: their indexes. */
export function rawInlineTags(children: readonly Token[]): Set<number> {
  const raw = new Set<number>();
  const open = new Map<string, number[]>();
  children.forEach((token, i) => {
    if (token.type !== 'html_inline') return;
    const m = TAG.exec(token.content);
    const name = m?.[2].toLowerCase() ?? '';
    if (!m) {
      raw.add(i);
    } else if ((VOID_READ.has(name) && !m[1]) || TASK_BOX.test(token.content)) {
      // read as a line break
    } else if (!MARK_TAGS.has(name) || /\/\s*>$/.test(token.content) || (name === 'a' && !m[1] && !/\shref\s*=/i.test(token.content))) {
      raw.add(i);
    } else if (!m[1]) {
      open.set(name, [...(open.get(name) ?? []), i]);
    } else {
      const opener = open.get(name)?.pop();
      if (opener === undefined) raw.add(i);
    }
  });
  for (const left of open.values()) for (const i of left) raw.add(i);
  return raw;
}

function classify(state: CoreState): void {
  for (const token of state.tokens) {
    if (token.type === 'html_block' && !isReadHtmlBlock(token.content)) {
      token.type = 'kestry_raw_html_block';
      token.content = token.content.replace(/\n$/, '');
    } else if (token.type === 'inline' && token.children?.some((child) => child.type === 'html_inline')) {
      for (const i of rawInlineTags(token.children)) token.children[i].type = 'kestry_raw_html_inline';
    }
  }
}

export function rawHtmlSyntax(md: unknown): void {
  const it = md as MarkdownIt;
  it.core.ruler.push('kestry_raw_html', classify);
  const esc = it.utils.escapeHtml;
  it.renderer.rules.kestry_raw_html_block = (tokens, idx) =>
    `<pre data-type="${RAW_HTML_BLOCK}" class="kestry-raw-html">${esc(tokens[idx].content)}</pre>\n`;
  it.renderer.rules.kestry_raw_html_inline = (tokens, idx) =>
    `<span data-type="${RAW_HTML_INLINE}" data-html="${esc(tokens[idx].content)}"></span>`;
}
