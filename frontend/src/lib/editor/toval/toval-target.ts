// Where a Toval reply goes: the range it replaces, resolved from the editor's selection. An
// empty text block is replaced whole; a cursor elsewhere gets the reply inline; a selection is
// widened to whole list items, whole blocks or the whole list where it covers them, so that the
// reply's blocks fit the document around them.
import type { EditorState } from '@tiptap/pm/state';
import type { Node, ResolvedPos } from '@tiptap/pm/model';

export interface TovalTarget {
  from: number;
  to: number;
  isSelection: boolean;
  selectedText: string;
  lineCount: number;
  isListTarget: boolean;
  isWholeList: boolean;
  isInlineOnly: boolean;
}

/** Writes the range as note Markdown, or null when it cannot. */
export type RangeMarkdown = (from: number, to: number) => string | null;

const LIST_ITEMS = new Set(['listItem', 'taskItem']);

function itemDepth($pos: ResolvedPos): number {
  for (let depth = $pos.depth; depth > 0; depth -= 1) if (LIST_ITEMS.has($pos.node(depth).type.name)) return depth;
  return -1;
}

const nonEmptyLines = (text: string) => text.split('\n').filter((line) => line.trim() !== '').length;

function base(from: number, to: number, extra: Partial<TovalTarget> = {}): TovalTarget {
  return { from, to, isSelection: from !== to, selectedText: '', lineCount: 0, isListTarget: false, isWholeList: false, isInlineOnly: false, ...extra };
}

/** Index of the top-level block that holds `pos`; a position between blocks counts for the block before it. */
function topIndexAtEnd(doc: Node, pos: number): number {
  const $pos = doc.resolve(pos);
  return $pos.depth === 0 ? Math.max(0, $pos.index(0) - 1) : $pos.index(0);
}

function topBlockRange(doc: Node, index: number): { from: number; to: number } {
  let from = 0;
  for (let i = 0; i < index; i += 1) from += doc.child(i).nodeSize;
  return { from, to: from + doc.child(index).nodeSize };
}

export function resolveTovalTarget(state: EditorState, markdown?: RangeMarkdown): TovalTarget {
  const { doc, selection } = state;
  const $cursor = selection.$from;
  if (selection.empty) {
    if ($cursor.parent.isTextblock && $cursor.parent.content.size === 0 && $cursor.depth > 0) {
      return base($cursor.before(), $cursor.after(), { isSelection: false });
    }
    return base(selection.from, selection.from, { isSelection: false, isInlineOnly: true });
  }

  const from = selection.from;
  let to = selection.to;
  const $end = doc.resolve(to);
  if ($end.depth === 0 || ($end.parent.isTextblock && $end.parentOffset === 0)) to = Math.max(from, to - 1);
  const $from = doc.resolve(from);
  const $to = doc.resolve(to);
  const selectedText = markdown?.(from, to) || doc.textBetween(from, to, '\n');
  const lineCount = Math.max(1, nonEmptyLines(selectedText));
  const selected = { selectedText, lineCount };

  const fromItem = itemDepth($from);
  const toItem = itemDepth($to);
  if (fromItem > 0 && fromItem === toItem && $from.before(fromItem - 1) === $to.before(toItem - 1)) {
    const listDepth = fromItem - 1;
    const list = $from.node(listDepth);
    const sameItem = $from.index(listDepth) === $to.index(listDepth);
    const item = $from.node(fromItem);
    if (sameItem && doc.textBetween(from, to, '\n').trim() !== item.textContent.trim()) {
      return base(from, to, { ...selected, isInlineOnly: true });
    }
    if ($from.index(listDepth) === 0 && $to.index(listDepth) === list.childCount - 1) {
      return base($from.before(listDepth), $from.after(listDepth), { ...selected, isSelection: true, isListTarget: true, isWholeList: true });
    }
    return base($from.before(fromItem), $to.after(toItem), { ...selected, isSelection: true, isListTarget: true });
  }

  if ($from.parent.isTextblock && $from.sameParent($to) && $from.depth > 0) {
    if (from <= $from.start() && to >= $from.end()) return base($from.before(), $from.after(), { ...selected, isSelection: true });
    return base(from, to, { ...selected, isInlineOnly: true, lineCount: 1 });
  }

  const start = topBlockRange(doc, $from.index(0));
  const end = topBlockRange(doc, topIndexAtEnd(doc, to));
  return base(start.from, Math.max(start.to, end.to), { ...selected, isSelection: true });
}
