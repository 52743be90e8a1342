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
  let blankRun = 0;

  for (let line of text.split('\n')) {
    const t = line.trim();
    if (fence) {
      if (closesFence(line, fence)) fence = null;
      out.push(line);
      continue;
    }
    const opened = openingFence(line);
    if (opened) {
      fence = opened;
      lists.line(line);
      out.push(line);
      seenContent = true;
      blankRun = 0;
      continue;
    }
    const content = withoutContainerPrefix(line).trim();
    if (inMath) {
      if (content.endsWith('$$')) inMath = false;
      out.push(line);
      continue;
    }
    if (content.startsWith('$$')) {
      // "$$ x $$" on one line opens no region
      inMath = !content.slice(2).includes('$$');
      out.push(line);
      seenContent = true;
      blankRun = 0;
      continue;
    }
    if (inHtmlCode) {
      if (htmlCodeMarks(line).closes) inHtmlCode = false;
      out.push(line);
      continue;
    }
    const marks = htmlCodeMarks(line);
    if (marks.opens) {
      inHtmlCode = !marks.closes;
      out.push(line);
      seenContent = true;
      blankRun = 0;
      continue;
    }

    if (t === '') {
      if (!seenContent || blankRun > 0) out.push(EMPTY_PARAGRAPH, '');
      else out.push('');
      blankRun++;
      continue;
    }
    blankRun = 0;
    seenContent = true;

    if (line.includes(')[')) {
      line = rewriteOutsideCode(line, (masked) => masked.replace(REVERSED_LINK, '[$2]($1)'));
    }
    // the reader would take a footnote definition for a link definition and drop its text
    if (FOOTNOTE_DEFINITION.test(line)) line = line.replace('[^', '\\[^');
    line = lists.line(line);
    // only a heading at the start of a line: one inside a list item needs no blank line, and one
    // would make a tight list loose
    if (HEADING.test(line) && out.length > 0 && out[out.length - 1].trim() !== '') out.push('');
    out.push(line);
  }
  return out.join('\n');
}
