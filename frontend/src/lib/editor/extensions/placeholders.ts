import { Placeholder } from '@tiptap/extensions/placeholder';

export interface PlaceholderGate {
  /** true while the assistant's prompt is open or a run is in progress */
  isTovalBusy?: () => boolean;
}

export function notePlaceholders(gate: PlaceholderGate = {}) {
  return Placeholder.configure({
    includeChildren: true,
    showOnlyCurrent: false,
    placeholder: ({ editor, node, pos }) => {
      if (gate.isTovalBusy?.() || node.type.name !== 'paragraph') return '';
      const $pos = editor.state.doc.resolve(pos);
      const column = $pos.parent;
      if (column.type.name === 'column' && column.childCount === 1) return '+ Add block to get started';
      const { $from, empty } = editor.state.selection;
      const atCursor = empty && $from.parent === node;
      return atCursor ? "Type '/' for commands..." : '';
    },
  });
}
