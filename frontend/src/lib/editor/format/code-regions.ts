/**
 * Finds the parts of a Markdown text that are code, so that load-time rewrites (shortcodes,
 * callouts, links) never change what a user wrote inside code.
 */

export interface Range {
  start: number;
  end: number;
}

/** Quote markers and list markers that may stand before a fence on its line. */
const CONTAINER_PREFIX = /^[ \t]*(?:(?:>[ \t]?|(?:[-+*]|\d{1,9}[.)])[ \t]+)[ \t]*)*/;
const FENCE_OPEN = /^(`{3,}|~{3,})/;

/** The characters a container prefix can begin with. */
const PREFIX_START = /^[ \t>\-+*0-9]/;

/** The line without the quote and list markers in front of its content. */
export function withoutContainerPrefix(line: string): string {
  // every line of a note is asked, most begin with their content, and the full pattern is slow
  return PREFIX_START.test(line) ? line.replace(CONTAINER_PREFIX, '') : line;
}

/** A fence line closes the open fence when it uses the same character, at least as many, and nothing else. */
export function closesFence(line: string, fence: string): boolean {
  const t = withoutContainerPrefix(line).trim();
  if (t.length < fence.length || t[0] !== fence[0]) return false;
  return /^(`+|~+)$/.test(t) && t.length >= fence.length;
}

/** The fence a line opens, or null. Backtick fences may not have a backtick in their info text. */
export function openingFence(line: string): string | null {
  const content = withoutContainerPrefix(line);
  const m = FENCE_OPEN.exec(content);
  if (!m) return null;
  const fence = m[1];
  if (fence[0] === '`' && content.slice(m[0].length).includes('`')) return null;
  return fence;
}

function fencedRanges(text: string): Range[] {
  const ranges: Range[] = [];
  let offset = 0;
  let open: { fence: string; start: number } | null = null;
  for (const line of text.split('\n')) {
    const lineEnd = offset + line.length;
    if (open) {
      if (closesFence(line, open.fence)) {
        ranges.push({ start: open.start, end: lineEnd });
        open = null;
      }
    } else {
      const fence = openingFence(line);
      if (fence) open = { fence, start: offset };
    }
    offset = lineEnd + 1;
  }
  if (open) ranges.push({ start: open.start, end: text.length });
  return ranges;
}

function isEscaped(text: string, pos: number): boolean {
  let n = 0;
  for (let i = pos - 1; i >= 0 && text[i] === '\\'; i--) n++;
  return n % 2 === 1;
}

/** End of the code span opened by the backtick run at `i`, or -1 when the run opens none. */
function codeSpanEnd(text: string, i: number, to: number): number {
  let n = 1;
  while (text[i + n] === '`') n++;
  // the closing run has exactly the same length and the span does not cross a blank line
  let j = i + n;
  while (j < to) {
    if (text[j] === '`') {
      let m = 1;
      while (text[j + m] === '`') m++;
      if (m === n) return j + n;
      j += m;
      continue;
    }
    if (text[j] === '\n' && /^\n[ \t]*(\n|$)/.test(text.slice(j, j + 80))) return -1;
    j++;
  }
  return -1;
}

function backtickRun(text: string, i: number): number {
  let n = 0;
  while (text[i + n] === '`') n++;
  return n;
}

/** Inline code spans and HTML pre/code elements in a text that holds no fenced code. */
function inlineRanges(text: string, from: number, to: number, out: Range[]): void {
  const htmlOpen = /<(pre|code)\b[^>]*>/gi;
  let i = from;
  while (i < to) {
    const ch = text[i];
    if (ch === '`' && !isEscaped(text, i)) {
      const end = codeSpanEnd(text, i, to);
      if (end >= 0) {
        out.push({ start: i, end });
        i = end;
      } else {
        i += backtickRun(text, i);
      }
      continue;
    }
    if (ch === '<') {
      htmlOpen.lastIndex = i;
      const m = htmlOpen.exec(text);
      if (m && m.index === i) {
        const close = new RegExp(`</${m[1]}\\s*>`, 'i');
        const rest = text.slice(i + m[0].length, to);
        const c = close.exec(rest);
        const end = c ? i + m[0].length + c.index + c[0].length : to;
        out.push({ start: i, end });
        i = end;
        continue;
      }
    }
    i++;
  }
}

/** The text without its inline code spans (what is left is prose and real HTML). */
export function stripCodeSpans(text: string): string {
  let out = '';
  let i = 0;
  while (i < text.length) {
    if (text[i] === '`' && !isEscaped(text, i)) {
      const end = codeSpanEnd(text, i, text.length);
      const run = end >= 0 ? end - i : backtickRun(text, i);
      if (end < 0) out += text.slice(i, i + run);
      i += run;
      continue;
    }
    out += text[i++];
  }
  return out;
}

/** Every code region of a Markdown text, in order and not overlapping. */
export function codeRanges(text: string): Range[] {
  const fenced = fencedRanges(text);
  const out: Range[] = [];
  let pos = 0;
  for (const r of fenced) {
    inlineRanges(text, pos, r.start, out);
    out.push(r);
    pos = r.end;
  }
  inlineRanges(text, pos, text.length, out);
  return out;
}

const MASK_OPEN = '\uE000';
const MASK_CLOSE = '\uE001';
const MASK_TOKEN = /\uE000(\d+)\uE001/g;

/**
 * Runs a rewrite on the text with its code replaced by opaque tokens; `unmask` gives back the
 * original text of any piece of the masked text (needed where a rewrite stores a captured part).
 */
export function rewriteOutsideCode(
  text: string,
  rewrite: (masked: string, unmask: (piece: string) => string) => string,
): string {
  const ranges = codeRanges(text);
  if (ranges.length === 0) return rewrite(text, (piece) => piece);
  const pieces: string[] = [];
  let masked = '';
  let pos = 0;
  for (const r of ranges) {
    masked += text.slice(pos, r.start) + MASK_OPEN + pieces.length + MASK_CLOSE;
    pieces.push(text.slice(r.start, r.end));
    pos = r.end;
  }
  masked += text.slice(pos);
  const unmask = (piece: string) => piece.replace(MASK_TOKEN, (_m, n) => pieces[Number(n)] ?? '');
  return unmask(rewrite(masked, unmask));
}
