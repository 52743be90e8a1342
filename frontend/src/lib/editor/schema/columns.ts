import { Node, mergeAttributes } from '@tiptap/core';
import type { Node as PmNode } from '@tiptap/pm/model';
import { TextSelection } from '@tiptap/pm/state';
import type { EditorState } from '@tiptap/pm/state';
import { writeHtmlBlock } from '../format/html-block';

export const COLUMN_LAYOUTS = ['2', '3', '4', 'split1-2', 'split2-1'] as const;
export type ColumnLayout = (typeof COLUMN_LAYOUTS)[number];

const CONTAINER =
  '[data-type="column"], [data-type="column-group"], [data-column], [data-columns], .kestry-column, .kestry-column-group';
const GROUP = '[data-type="column-group"], [data-columns], .kestry-column-group';

function layoutOf(value: unknown): ColumnLayout {
  return (COLUMN_LAYOUTS as readonly unknown[]).includes(value) ? (value as ColumnLayout) : '2';
}

function widthOf(value: string | null): string | null {
  return value && /^\d+(?:\.\d+)?%$/.test(value.trim()) ? value.trim() : null;
}

declare module '@tiptap/core' {
  interface Commands<ReturnType> {
    columns: {
      insertColumns: (options?: { layout?: ColumnLayout }) => ReturnType;
      goToNextColumn: () => ReturnType;
      goToPreviousColumn: () => ReturnType;
    };
  }
}

export interface ColumnContext {
  column: PmNode;
  columnPos: number;
  index: number;
  group: PmNode;
  groupPos: number;
  count: number;
}

/** From the cursor outwards, the nearest column that sits in a column group. */
export function columnContext(state: EditorState): ColumnContext | null {
  const $from = state.selection.$from;
  for (let d = $from.depth; d > 1; d--) {
    const node = $from.node(d);
    const parent = $from.node(d - 1);
    if (node.type.name === 'column' && parent.type.name === 'columnGroup') {
      return {
        column: node,
        columnPos: $from.before(d),
        index: $from.index(d - 1),
        group: parent,
        groupPos: $from.before(d - 1),
        count: parent.childCount,
      };
    }
  }
  return null;
}

export const ColumnGroup = Node.create({
  name: 'columnGroup',
  group: 'block',
  content: 'column+',
  defining: true,
  isolating: true,

  addAttributes() {
    return {
      layout: {
        default: '2',
        parseHTML: (el: HTMLElement) => layoutOf(el.getAttribute('data-layout') ?? el.getAttribute('data-columns')),
        renderHTML: () => ({}),
      },
    };
  },

  parseHTML() {
    const notNested = (el: HTMLElement) => (el.parentElement?.closest(CONTAINER) ? false : null);
    return [
      { tag: 'div[data-type="column-group"]', getAttrs: notNested },
      { tag: 'div[data-columns]', getAttrs: notNested },
    ];
  },

  renderHTML({ node, HTMLAttributes }) {
    const layout = layoutOf(node.attrs.layout);
    return [
      'div',
      mergeAttributes(HTMLAttributes, {
        'data-type': 'column-group',
        'data-layout': layout,
        class: `kestry-column-group layout-${layout}`,
      }),
      0,
    ];
  },

  addStorage() {
    return {
      markdown: {
        serialize: writeHtmlBlock,
      },
    };
  },

  addCommands() {
    return {
      insertColumns:
        ({ layout = '2' } = {}) =>
        ({ state, tr, dispatch }) => {
          if (columnContext(state)) return false;
          const { schema } = state;
          const split = layout === 'split1-2' ? ['33.333%', '66.666%'] : layout === 'split2-1' ? ['66.666%', '33.333%'] : null;
          const count = split ? 2 : Number(layout);
          const columns = Array.from({ length: count }, (_, i) =>
            schema.nodes.column.create({ width: split ? split[i] : null }, schema.nodes.paragraph.create()),
          );
          const group = schema.nodes.columnGroup.create({ layout }, columns);
          if (dispatch) {
            tr.replaceSelectionWith(group);
            tr.doc.descendants((node, pos) => {
              if (node !== group) return true;
              tr.setSelection(TextSelection.create(tr.doc, pos + 3));
              return false;
            });
            tr.scrollIntoView();
          }
          return true;
        },
      goToNextColumn:
        () =>
        ({ state, tr, dispatch }) => {
          const ctx = columnContext(state);
          if (!ctx) return false;
          if (!dispatch) return true;
          if (ctx.index < ctx.count - 1) {
            let pos = ctx.groupPos + 1;
            for (let i = 0; i <= ctx.index; i++) pos += ctx.group.child(i).nodeSize;
            tr.setSelection(TextSelection.near(tr.doc.resolve(pos + 1)));
            return true;
          }
          const after = ctx.groupPos + ctx.group.nodeSize;
          const next = tr.doc.nodeAt(after);
          if (next && next.type.name === 'paragraph' && next.content.size === 0) {
            tr.setSelection(TextSelection.create(tr.doc, after + 1));
          } else if (next) {
            tr.setSelection(TextSelection.near(tr.doc.resolve(after + 1)));
          } else {
            tr.insert(after, state.schema.nodes.paragraph.create());
            tr.setSelection(TextSelection.create(tr.doc, after + 1));
          }
          return true;
        },
      goToPreviousColumn:
        () =>
        ({ state, tr, dispatch }) => {
          const ctx = columnContext(state);
          if (!ctx) return false;
          if (ctx.index > 0 && dispatch) {
            let pos = ctx.groupPos + 1;
            for (let i = 0; i < ctx.index - 1; i++) pos += ctx.group.child(i).nodeSize;
            tr.setSelection(TextSelection.near(tr.doc.resolve(pos + 1)));
          }
          // in the first column the key is still taken
          return true;
        },
    };
  },
});

export const Column = Node.create({
  name: 'column',
  content:
    '(paragraph | heading | blockquote | codeBlock | bulletList | orderedList | taskList | table | kestryBlockEntity | mathBlock | kestryImage | horizontalRule)+',
  defining: true,
  isolating: true,

  addAttributes() {
    return {
      width: {
        default: null,
        parseHTML: (el: HTMLElement) => widthOf(el.getAttribute('data-width')),
        renderHTML: () => ({}),
      },
    };
  },

  parseHTML() {
    const inGroupOnly = (el: HTMLElement) => {
      const parent = el.parentElement;
      if (!parent || !parent.closest(GROUP)) return false;
      return parent.closest('[data-type="column"], [data-column], .kestry-column') ? false : null;
    };
    return [
      { tag: 'div[data-type="column"]', getAttrs: inGroupOnly },
      { tag: 'div[data-column]', getAttrs: inGroupOnly },
    ];
  },

  renderHTML({ node, HTMLAttributes }) {
    const width = widthOf(node.attrs.width);
    return [
      'div',
      mergeAttributes(HTMLAttributes, {
        'data-type': 'column',
        ...(width ? { 'data-width': width } : {}),
        class: 'kestry-column',
      }),
      0,
    ];
  },
});
