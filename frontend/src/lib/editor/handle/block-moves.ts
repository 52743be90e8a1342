// What the block handle does to the document: move a top-level block once, delete one, and put
// dropped markup at a place between blocks.
import { DOMParser, Slice } from '@tiptap/pm/model';
import { NodeSelection, TextSelection, type EditorState, type Transaction } from '@tiptap/pm/state';
import { inertDocument } from '../format/inert-document';
import { NOTE_PARSE_OPTIONS } from '../format/note-markdown';

/**
 * The block at `from` moved to `target` (a position between top-level blocks) and selected;
 * null when it would stay where it is.
 */
export function moveBlockTr(state: EditorState, from: number, target: number): Transaction | null {
  const node = state.doc.nodeAt(from);
  if (!node) return null;
  const end = from + node.nodeSize;
  if (target === from || target === end) return null;
  const tr = state.tr.delete(from, end);
  const at = tr.mapping.map(target);
  tr.insert(at, node);
  tr.setSelection(NodeSelection.isSelectable(node) ? NodeSelection.create(tr.doc, at) : TextSelection.near(tr.doc.resolve(at + 1)));
  return tr;
}

/** The block at `pos` removed; a page left with nothing keeps one empty paragraph. */
export function deleteBlockTr(state: EditorState, pos: number): Transaction | null {
  const node = state.doc.nodeAt(pos);
  if (!node) return null;
  const tr =
    state.doc.childCount === 1
      ? state.tr.replaceWith(0, state.doc.content.size, state.schema.nodes.paragraph.create())
      : state.tr.delete(pos, pos + node.nodeSize);
  return tr.setSelection(TextSelection.near(tr.doc.resolve(Math.min(pos, tr.doc.content.size))));
}

/** Markup dragged in from another view, read with the editor's schema, at `target`. */
export function insertMarkupTr(state: EditorState, html: string, target: number): Transaction {
  const box = inertDocument().createElement('div');
  box.innerHTML = html;
  const slice = DOMParser.fromSchema(state.schema).parseSlice(box, NOTE_PARSE_OPTIONS);
  const at = Math.max(0, Math.min(target, state.doc.content.size));
  const tr = state.tr.replaceRange(at, at, new Slice(slice.content, 0, 0));
  return tr.setSelection(TextSelection.near(tr.doc.resolve(Math.min(tr.mapping.map(at), tr.doc.content.size))));
}
