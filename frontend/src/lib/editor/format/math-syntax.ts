import type { MarkdownIt, MdBlockState, MdInlineState } from './markdown-it-types';
import { elementHtml } from './own-elements';
import { encodeAttrText } from './uri-text';

/**
 * "$…$" around a plain amount of money stays text: one to three digits, optional groups of a
 * comma and three digits, optional decimals.
 */
export function isPlainNumber(text: string): boolean {
  return /^\d{1,3}(?:,\d{3})*(?:\.\d+)?$/.test(text.trim());
}

export const mathBlockHtml = (latex: string) =>
  elementHtml('div', [['data-type', 'math-block'], ['data-latex', encodeAttrText(latex.trim())]]);
export const mathInlineHtml = (latex: string) =>
  elementHtml('span', [['data-type', 'math-inline'], ['data-latex', encodeAttrText(latex.trim())]]);

/** Display math as a block: "$$" at the start of a line up to a line that ends with "$$". */
function mathBlock(state: MdBlockState, startLine: number, endLine: number, silent: boolean): boolean {
  if (state.sCount[startLine] - state.blkIndent >= 4) return false;
  const start = state.bMarks[startLine] + state.tShift[startLine];
  const first = state.src.slice(start, state.eMarks[startLine]).trim();
  if (!first.startsWith('$$')) return false;

  let latex: string;
  let last = startLine;
  const rest = first.slice(2);
  if (rest.length >= 2 && rest.endsWith('$$')) {
    latex = rest.slice(0, -2);
  } else {
    if (rest.includes('$$')) return false;
    let close = -1;
    for (let line = startLine + 1; line < endLine; line++) {
      if (!state.isEmpty(line) && state.sCount[line] < state.blkIndent) break;
      const text = state.src.slice(state.bMarks[line] + state.tShift[line], state.eMarks[line]).trim();
      if (text.endsWith('$$')) {
        close = line;
        break;
      }
    }
    if (close < 0) return false;
    const inner = state.getLines(startLine + 1, close, state.blkIndent, false);
    const closing = state.src.slice(state.bMarks[close] + state.tShift[close], state.eMarks[close]).trim();
    latex = [rest, inner.replace(/\n$/, ''), closing.slice(0, -2)].filter((s) => s.trim() !== '').join('\n');
    last = close;
  }
  if (latex.trim() === '') return false;
  if (silent) return true;
  const token = state.push('kestry_math_block', 'div', 0);
  token.content = latex;
  token.block = true;
  token.map = [startLine, last + 1];
  state.line = last + 1;
  return true;
}

function unescapedIndex(src: string, needle: string, from: number, to: number): number {
  for (let i = src.indexOf(needle, from); i >= 0 && i + needle.length <= to; i = src.indexOf(needle, i + 1)) {
    let backslashes = 0;
    for (let j = i - 1; j >= 0 && src[j] === '\\'; j--) backslashes++;
    if (backslashes % 2 === 0) return i;
  }
  return -1;
}

/** "$$…$$", "$'…'$" and "$…$" inside text; the escape rule has already taken "\$". */
function mathInline(state: MdInlineState, silent: boolean): boolean {
  const { src, pos, posMax } = state;
  if (src[pos] !== '$') return false;

  let latex: string;
  let end: number;
  let display = false;
  if (src[pos + 1] === '$') {
    const close = unescapedIndex(src, '$$', pos + 2, posMax);
    if (close < 0) return false;
    latex = src.slice(pos + 2, close);
    if (latex.trim() === '') return false;
    end = close + 2;
    display = true;
  } else if (src[pos + 1] === "'") {
    const close = src.indexOf("'$", pos + 2);
    if (close < 0 || close + 2 > posMax) return false;
    latex = src.slice(pos + 2, close);
    if (latex.includes('\n') || latex.trim() === '') return false;
    end = close + 2;
  } else {
    const close = unescapedIndex(src, '$', pos + 1, posMax);
    if (close < 0) return false;
    latex = src.slice(pos + 1, close);
    if (latex === '' || latex.includes('\n') || /^\s|\s$/.test(latex) || isPlainNumber(latex)) return false;
    end = close + 1;
  }
  if (!silent) {
    const token = state.push(display ? 'kestry_math_block' : 'kestry_math_inline', display ? 'div' : 'span', 0);
    token.content = latex;
  }
  state.pos = end;
  return true;
}

/** Reads "$$" and "$" math outside code (code spans and fences take their text first). */
export function mathSyntax(md: MarkdownIt): void {
  md.block.ruler.before('fence', 'kestry_math_block', mathBlock, {
    alt: ['paragraph', 'reference', 'blockquote', 'list'],
  });
  md.inline.ruler.after('escape', 'kestry_math_inline', mathInline);
  md.renderer.rules.kestry_math_block = (tokens, idx) => mathBlockHtml(tokens[idx].content) + '\n';
  md.renderer.rules.kestry_math_inline = (tokens, idx) => mathInlineHtml(tokens[idx].content);
}
