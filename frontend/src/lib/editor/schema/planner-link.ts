// The editor's link to the planner: the host its entities call, Space on a pill, and the mark
// on pills inside a selection.
import { Extension } from '@tiptap/core';
import { Plugin, PluginKey, NodeSelection } from '@tiptap/pm/state';
import { Decoration, DecorationSet } from '@tiptap/pm/view';
import type { EditorState } from '@tiptap/pm/state';
import type { EntityHost } from './entity-host';

/** Every inline entity inside a non-empty selection, marked. */
export function selectionRangeDecorations(state: EditorState): DecorationSet {
  const { from, to, empty } = state.selection;
  if (empty || state.selection instanceof NodeSelection) return DecorationSet.empty;
  const marks: Decoration[] = [];
  state.doc.nodesBetween(from, to, (node, pos) => {
    if (node.type.name !== 'kestryInlineEntity') return true;
    marks.push(Decoration.node(pos, pos + node.nodeSize, { class: 'is-selection-range', 'data-in-range-selection': 'true' }));
    return false;
  });
  return marks.length ? DecorationSet.create(state.doc, marks) : DecorationSet.empty;
}

export const PlannerLink = Extension.create<{ host: EntityHost | null }>({
  name: 'plannerLink',

  addOptions() {
    return { host: null };
  },

  addKeyboardShortcuts() {
    return {
      Space: ({ editor }) => {
        const sel = editor.state.selection;
        if (!(sel instanceof NodeSelection) || sel.node.type.name !== 'kestryInlineEntity' || sel.node.attrs.isEditing) return false;
        const { id, entityType } = sel.node.attrs as { id: string; entityType: string };
        if (!id || !this.options.host) return true;
        if (entityType === 'event') this.options.host.openEventModal(id);
        else this.options.host.openTaskModal(id);
        return true;
      },
    };
  },

  addProseMirrorPlugins() {
    return [
      new Plugin({
        key: new PluginKey('entitySelectionRange'),
        props: { decorations: selectionRangeDecorations },
      }),
    ];
  },
});
