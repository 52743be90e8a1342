import type { Mark, Node as PmNode } from '@tiptap/pm/model';
import { TextSelection, type EditorState } from '@tiptap/pm/state';
import { Decoration } from '@tiptap/pm/view';

/** The marks whose Markdown syntax is shown around the run the selection touches. */
export const REVEALED_MARKS: Record<string, [string, string]> = {
  bold: ['**', '**'],
  italic: ['*', '*'],
  strike: ['~~', '~~'],
  code: ['`', '`'],
  underline: ['<u>', '</u>'],
};

const MARK_TAGS: Record<string, string> = { bold: 'strong', italic: 'em', strike: 's', code: 'code', underline: 'u' };

export const hasRevealedMark = (marks: readonly Mark[]) => marks.some((m) => m.type.name in REVEALED_MARKS);

function syntaxWidget(text: string, marks: readonly Mark[]): HTMLElement {
  let inner: HTMLElement = document.createElement('span');
  inner.textContent = text;
  for (const mark of marks) {
    const tag = MARK_TAGS[mark.type.name];
    if (!tag) continue;
    const wrap = document.createElement(tag);
    wrap.appendChild(inner);
    inner = wrap;
  }
  const widget = document.createElement('span');
  widget.className = 'cm-formatting-shortcut';
  widget.setAttribute('aria-hidden', 'true');
  widget.contentEditable = 'false';
  widget.style.userSelect = 'none';
  widget.appendChild(inner);
  return widget;
}

/** Runs [from, to) of each revealed mark in a text block, in document positions. */
function markRuns(block: PmNode, start: number): Array<{ name: string; from: number; to: number; marks: readonly Mark[] }> {
  const runs: Array<{ name: string; from: number; to: number; marks: readonly Mark[] }> = [];
  const open = new Map<string, { from: number; to: number; marks: readonly Mark[] }>();
  block.forEach((child, offset) => {
    const from = start + offset;
    const to = from + child.nodeSize;
    for (const name of Object.keys(REVEALED_MARKS)) {
      const has = child.marks.some((m) => m.type.name === name);
      const run = open.get(name);
      if (has && run && run.to === from) run.to = to;
      else if (has) open.set(name, { from, to, marks: child.marks });
      else if (run) {
        runs.push({ name, ...run });
        open.delete(name);
      }
    }
  });
  for (const [name, run] of open) runs.push({ name, ...run });
  return runs;
}

/** Syntax widgets before and after each marked run the selection touches, in the selection's block. */
/** Whether a block holds code, whose text is literal and never dressed as Markdown. */
export const holdsCode = (block: PmNode): boolean => block.type.whitespace === 'pre';

export function markSyntaxDecorations(state: EditorState): Decoration[] {
  const { $from, from, to } = state.selection;
  const block = $from.parent;
  if (!block.isTextblock || holdsCode(block) || !state.selection.$to.sameParent($from)) return [];
  const start = $from.start();
  const out: Decoration[] = [];
  for (const run of markRuns(block, start)) {
    if (to < run.from || from > run.to) continue;
    const [open, close] = REVEALED_MARKS[run.name];
    // keyed by what they show, not where: typing beside them keeps their elements
    const shown = `${run.name}-${run.marks.map((m) => m.type.name).join('.')}`;
    out.push(Decoration.widget(run.from, () => syntaxWidget(open, run.marks), { side: -1, key: `o-${shown}` }));
    out.push(Decoration.widget(run.to, () => syntaxWidget(close, run.marks), { side: 1, key: `c-${shown}` }));
  }
  return out;
}

/**
 * ArrowRight at the end of marked text (ArrowLeft at its start) steps out of the marks: a plain
 * space is put between the cursor and the marked text.
 */
export function stepOutOfMarks(state: EditorState, direction: 'left' | 'right') {
  const { $from, empty } = state.selection;
  if (!empty || !$from.parent.isTextblock || holdsCode($from.parent)) return null;
  const before = $from.nodeBefore;
  const after = $from.nodeAfter;
  const marked = (n: PmNode | null | undefined) => !!n && hasRevealedMark(n.marks);
  const atBoundary = direction === 'right' ? marked(before) && !marked(after) : marked(after) && !marked(before);
  if (!atBoundary) return null;
  const tr = state.tr.insert($from.pos, state.schema.text(' '));
  const cursor = direction === 'right' ? $from.pos + 1 : $from.pos;
  return tr.setSelection(TextSelection.create(tr.doc, cursor)).setStoredMarks([]);
}
