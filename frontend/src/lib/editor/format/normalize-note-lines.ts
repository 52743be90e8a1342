import { closesFence, openingFence, rewriteOutsideCode, stripCodeSpans, withoutContainerPrefix } from './code-regions';
import { ListIndenter } from './list-indent';

const EMPTY_PARAGRAPH = '<p></p>';
// not the destination of a link (`[![a](a.svg)](https://a.example)[![b](b.svg)](…)`)
const REVERSED_LINK = /(?<!\])\((https?:\/\/[^\s)]+)\)\[([^\]\n]+)\]/g;
const HEADING = /^#{1,6}\s+\S/;
const FOOTNOTE_DEFINITION = /^ {0,3}\[\^[^\]\n]+\]:/;

const NO_CODE_MARKS = { opens: false, closes: false };

/** Whether a line starts or ends an HTML pre/code element (code spans that mention one do not count). */
function htmlCodeMarks(line: string): { opens: boolean; closes: boolean } {
  if (!line.includes('<')) return NO_CODE_MARKS;
  const visible = line.includes('`') ? stripCodeSpans(line) : line;
  return { opens: /<pre|<code/i.test(visible), closes: /<\/pre>|<\/code>/i.test(visible) };
}

const indentOf = (line: string) => {
  let w = 0;
  for (const ch of /^[ \t]*/.exec(line)![0]) w += ch === '\t' ? 4 - (w % 4) : 1;
  return w;
};

/** Rewrites the lines of a note before the Markdown reader sees them. */
export function normalizeNoteLines(input: string): string {
  let text = input.replace(/\r\n/g, '\n');
  if (text.endsWith('\n')) text = text.slice(0, -1);
  const out: string[] = [];
  const lists = new ListIndenter();
  let fence: string | null = null;
  let inMath = false;
  let inHtmlCode = false;
  let seenContent = false;
  let blanks = 0;
  /** the last line outside code was indented code, or a heading (after which indented lines are code) */
  let afterCodeOrHeading = false;

  /**
   * A run of blank lines: after content, the first stays a blank line and each further one
   * becomes an empty paragraph, except inside a list or indented code, which blank lines do
   * not end (the next line goes on with the item, or with the code).
   */
  const flushBlanks = (next: string | null) => {
    if (blanks === 0) return;
    const goesOn =
      next !== null &&
      seenContent &&
      ((lists.isOpen() && (/^[ \t]/.test(next) || /^(?:[-*+]|\d{1,9}[.)])(?:[ \t]|$)/.test(next))) ||
        (afterCodeOrHeading && indentOf(next) >= 4));
    for (let i = 0; i < blanks; i++) {
      if (goesOn || (seenContent && i === 0)) out.push('');
      else out.push(EMPTY_PARAGRAPH, '');
    }
    blanks = 0;
  };
  const content = (line: string) => {
    flushBlanks(line);
    seenContent = true;
  };

  for (let line of text.split('\n')) {
    const t = line.trim();
    if (fence) {
      if (closesFence(line, fence)) fence = null;
      out.push(lists.codeLine(line));
      continue;
    }
    const opened = openingFence(line);
    if (opened) {
      content(line);
      fence = opened;
      out.push(lists.line(line));
      afterCodeOrHeading = false;
      continue;
    }
    const inner = withoutContainerPrefix(line).trim();
    if (inMath) {
      if (inner.endsWith('$$')) inMath = false;
      out.push(line);
      continue;
    }
    if (inner.startsWith('$$')) {
      content(line);
      // "$$ x $$" on one line opens no region
      inMath = !inner.slice(2).includes('$$');
      out.push(line);
      afterCodeOrHeading = false;
      continue;
    }
    if (inHtmlCode) {
      if (htmlCodeMarks(line).closes) inHtmlCode = false;
      out.push(line);
      continue;
    }
    const marks = htmlCodeMarks(line);
    if (marks.opens) {
      content(line);
      inHtmlCode = !marks.closes;
      out.push(line);
      afterCodeOrHeading = false;
      continue;
    }

    if (t === '') {
      blanks++;
      continue;
    }
    // indented code outside a list is code: nothing in it is rewritten
    const indentedCode = !lists.isOpen() && indentOf(line) >= 4 && (blanks > 0 || afterCodeOrHeading || !seenContent);
    content(line);
    if (indentedCode) {
      out.push(line);
      afterCodeOrHeading = true;
      continue;
    }

    if (line.includes(')[')) {
      line = rewriteOutsideCode(line, (masked) => masked.replace(REVERSED_LINK, '[$2]($1)'));
    }
    // the reader would take a footnote definition for a link definition and drop its text
    if (FOOTNOTE_DEFINITION.test(line)) line = line.replace('[^', '\\[^');
    line = lists.line(line);
    // only a heading at the start of a line: one inside a list item needs no blank line, and one
    // would make a tight list loose
    const heading = HEADING.test(line);
    if (heading && out.length > 0 && out[out.length - 1].trim() !== '') out.push('');
    out.push(line);
    afterCodeOrHeading = heading;
  }
  flushBlanks(null);
  return out.join('\n');
}
