import { Extension } from '@tiptap/core';
import type { Node as PmNode } from '@tiptap/pm/model';
import { Plugin, PluginKey, type EditorState } from '@tiptap/pm/state';
import { Decoration, DecorationSet } from '@tiptap/pm/view';
import { decorateAll, redecorateChanged } from '../changed-blocks';

export interface PlaceholderGate {
  /** true while the assistant's prompt is open or a run is in progress */
  isTovalBusy?: () => boolean;
}

export const COLUMN_PLACEHOLDER = '+ Add block to get started';
export const CURSOR_PLACEHOLDER = "Type '/' for commands...";

const hint = (pos: number, node: PmNode, text: string) =>
  Decoration.node(pos, pos + node.nodeSize, { class: 'is-empty', 'data-placeholder': text });

const isLoneEmptyParagraph = (node: PmNode, parent: PmNode | null) =>
  node.type.name === 'paragraph' && node.content.size === 0 && parent?.type.name === 'column' && parent.childCount === 1;

/** The hints of the empty lone paragraphs of columns in `root` (at `offset` in the document). */
function columnHints(root: PmNode, offset: number): Decoration[] {
  const out: Decoration[] = [];
  root.descendants((node, pos, parent) => {
    if (isLoneEmptyParagraph(node, parent)) out.push(hint(offset + pos, node, COLUMN_PLACEHOLDER));
    return !node.isTextblock;
  });
  return out;
}

const columnHintsAt = (column: PmNode, pos: number) => columnHints(column, pos + 1);

/** The hint at the cursor: its empty paragraph, unless that one shows the column's hint. */
function cursorHint(state: EditorState): Decoration | null {
  const { $from, empty } = state.selection;
  const node = $from.parent;
  if (!empty || $from.depth === 0 || node.type.name !== 'paragraph' || node.content.size > 0) return null;
  if (isLoneEmptyParagraph(node, $from.node($from.depth - 1))) return null;
  return hint($from.before(), node, CURSOR_PLACEHOLDER);
}

const columnsKey = new PluginKey<DecorationSet>('notePlaceholders');

/**
 * An empty lone paragraph of a column, and the empty paragraph at the cursor, show a hint.
 * The columns' hints are made again only for the columns a change reaches.
 */
export function notePlaceholders(gate: PlaceholderGate = {}) {
  return Extension.create({
    name: 'notePlaceholders',
    addProseMirrorPlugins() {
      return [
        new Plugin<DecorationSet>({
          key: columnsKey,
          state: {
            init: (_, { doc }) => decorateAll(doc, 'column', columnHintsAt),
            apply: (tr, set) => redecorateChanged(tr, set, 'column', columnHintsAt),
          },
          props: {
            decorations(state) {
              if (gate.isTovalBusy?.()) return DecorationSet.empty;
              const columns = columnsKey.getState(state) ?? DecorationSet.empty;
              const cursor = cursorHint(state);
              return cursor ? columns.add(state.doc, [cursor]) : columns;
            },
          },
        }),
      ];
    },
  });
}
