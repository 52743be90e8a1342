// A node view's hold on its node: where it stands now, and changes made to it.
import type { Editor } from '@tiptap/core';
import type { Node as PmNode } from '@tiptap/pm/model';
import { NodeSelection } from '@tiptap/pm/state';

export function nodeHandle(editor: Editor, getPos: () => number | undefined, current: () => PmNode) {
  /** the node's position, or null when the document no longer holds this node there */
  const at = () => {
    const pos = getPos();
    return typeof pos === 'number' && editor.state.doc.nodeAt(pos) === current() ? pos : null;
  };
  return {
    at,
    setAttrs(changes: Record<string, unknown>, select = false) {
      const pos = at();
      if (pos === null) return;
      const tr = editor.state.tr.setNodeMarkup(pos, undefined, { ...current().attrs, ...changes });
      if (select) tr.setSelection(NodeSelection.create(tr.doc, pos));
      editor.view.dispatch(tr);
    },
    remove() {
      const pos = at();
      if (pos !== null) editor.view.dispatch(editor.state.tr.delete(pos, pos + current().nodeSize));
    },
  };
}

/** The update of a view that redraws when its node's attributes change. */
export function redrawOnChange(state: { node: PmNode }, draw: () => void) {
  return (next: PmNode) => {
    if (next.type !== state.node.type) return false;
    const was = state.node;
    state.node = next;
    if (was.attrs !== next.attrs) draw();
    return true;
  };
}
