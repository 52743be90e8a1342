import type { EditorState, Transaction } from '@tiptap/pm/state';
import { TextSelection } from '@tiptap/pm/state';

const INDENT = '  ';

const lineStartOf = (text: string, at: number) => (at === 0 ? 0 : text.lastIndexOf('\n', at - 1) + 1);

/** Offsets (in the code block's text) of the starts of the lines the range touches. */
function lineStarts(text: string, from: number, to: number): number[] {
  const starts = [lineStartOf(text, from)];
  for (let i = text.indexOf('\n', from); i >= 0 && i < to; i = text.indexOf('\n', i + 1)) starts.push(i + 1);
  return starts;
}

function removable(text: string, at: number): number {
  if (text.startsWith(INDENT, at)) return 2;
  return text[at] === ' ' || text[at] === '\t' ? 1 : 0;
}

/**
 * Tab and Shift+Tab in a code block: two spaces in or out at the cursor's line, or at every
 * line of the selection (which then covers the changed lines).
 */
export function indentCode(state: EditorState, outdent: boolean): Transaction | null {
  const { $from, $to, empty } = state.selection;
  if ($from.parent.type.name !== 'codeBlock' || $from.parent !== $to.parent) return null;
  const base = $from.start();
  const text = $from.parent.textContent;
  const from = $from.pos - base;
  const to = $to.pos - base;
  const tr = state.tr;
  if (empty && !outdent) return tr.insertText(INDENT, $from.pos);
  const starts = lineStarts(text, from, empty ? from : to);
  let shift = 0;
  let firstShift = 0;
  for (const [i, start] of starts.entries()) {
    const at = base + start + shift;
    if (outdent) {
      const n = removable(text, start);
      if (n) tr.delete(at, at + n);
      shift -= n;
      if (i === 0) firstShift = -n;
    } else {
      tr.insertText(INDENT, at);
      shift += INDENT.length;
      if (i === 0) firstShift = INDENT.length;
    }
  }
  if (shift === 0 && outdent) return null;
  if (!empty) {
    const lineStart = base + starts[0];
    const anchor = Math.max(lineStart, $from.pos + firstShift);
    tr.setSelection(TextSelection.create(tr.doc, anchor, $to.pos + shift));
  }
  return tr;
}

/** Enter in a code block on a line that starts with spaces or tabs keeps that indentation. */
export function newlineKeepingIndent(state: EditorState): Transaction | null {
  const { $from, empty } = state.selection;
  if (!empty || $from.parent.type.name !== 'codeBlock') return null;
  const text = $from.parent.textContent;
  const offset = $from.parentOffset;
  const lineStart = lineStartOf(text, offset);
  const indent = /^[ \t]*/.exec(text.slice(lineStart))![0];
  if (!indent) return null;
  return state.tr.insertText('\n' + indent, $from.pos);
}
