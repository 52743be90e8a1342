import { Extension } from '@tiptap/core';
import { Plugin, PluginKey, type EditorState } from '@tiptap/pm/state';
import { Decoration, DecorationSet } from '@tiptap/pm/view';

export interface PlaceholderGate {
  /** true while the assistant's prompt is open or a run is in progress */
  isTovalBusy?: () => boolean;
}

export const COLUMN_PLACEHOLDER = '+ Add block to get started';
export const CURSOR_PLACEHOLDER = "Type '/' for commands...";

function placeholderDecorations(state: EditorState): Decoration[] {
  const out: Decoration[] = [];
  const { $from, empty } = state.selection;
  const mark = (pos: number, size: number, text: string) =>
    out.push(Decoration.node(pos, pos + size, { class: 'is-empty', 'data-placeholder': text }));
  state.doc.descendants((node, pos, parent) => {
    if (node.type.name === 'codeBlock') return false;
    if (node.type.name !== 'paragraph') return true;
    if (node.content.size > 0) return false;
    if (parent?.type.name === 'column' && parent.childCount === 1) mark(pos, node.nodeSize, COLUMN_PLACEHOLDER);
    else if (empty && $from.parent === node) mark(pos, node.nodeSize, CURSOR_PLACEHOLDER);
    return false;
  });
  return out;
}

/** An empty lone paragraph of a column, and the empty paragraph at the cursor, show a hint. */
export function notePlaceholders(gate: PlaceholderGate = {}) {
  return Extension.create({
    name: 'notePlaceholders',
    addProseMirrorPlugins() {
      return [
        new Plugin({
          key: new PluginKey('notePlaceholders'),
          props: {
            decorations: (state) =>
              gate.isTovalBusy?.() ? DecorationSet.empty : DecorationSet.create(state.doc, placeholderDecorations(state)),
          },
        }),
      ];
    },
  });
}
