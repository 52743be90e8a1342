// Placing task and event entities, and telling the planner about them.
import type { CommandProps, Editor } from '@tiptap/core';
import { NodeSelection, TextSelection } from '@tiptap/pm/state';
import type { EntityAttrs, EntityType } from '../format/entity-elements';
import { makeEntityId } from '../format/entity-ids';
import { entityHostOf, linkablePage } from './entity-host';
import { adoptEntityId, linkEntityToPage, syncEntity } from './entity-planner';

export interface EntityOptions {
  entityType?: EntityType;
  id?: string | null;
  title?: string;
  date?: string;
  completed?: boolean;
  priority?: string;
  originalText?: string;
  isForwardShell?: boolean;
  isEditing?: boolean;
  description?: string;
}

declare module '@tiptap/core' {
  interface Commands<ReturnType> {
    kestryInlineEntity: {
      insertInlineEntity: (options?: EntityOptions) => ReturnType;
    };
    kestryBlockEntity: {
      insertBlockEntity: (options?: EntityOptions) => ReturnType;
    };
  }
}

const prefixOf = (type: EntityType) => (type === 'event' ? 'ev' : 'task');

function attrsFrom(options: EntityOptions, id: string, block: boolean): EntityAttrs & { isEditing: boolean } {
  const entityType = options.entityType === 'event' ? 'event' : 'task';
  return {
    id,
    entityType,
    title: options.title ?? '',
    date: options.date ?? '',
    completed: options.completed ?? false,
    priority: options.priority ?? 'none',
    originalText: options.originalText ?? '',
    isForwardShell: options.isForwardShell ?? false,
    isEditing: options.isEditing ?? true,
    ...(block ? { description: options.description ?? '' } : {}),
  };
}

/** After the document changed: an existing item is linked to the page, a titled new one created. */
function tellPlanner(editor: Editor, attrs: EntityAttrs, existing: boolean): void {
  const host = entityHostOf(editor);
  const page = host?.activePath() ?? null;
  if (!host || !linkablePage(page)) return;
  if (existing) void linkEntityToPage(host, attrs.id, attrs.entityType, page);
  else if (attrs.title.trim()) {
    void syncEntity(host, { ...attrs, title: '' }, attrs).then((adopted) => {
      if (adopted) adoptEntityId(editor, attrs.id, adopted.adoptedId);
    });
  }
}

export const entityCommands = {
  insertInlineEntity:
    (options: EntityOptions = {}) =>
    ({ tr, dispatch, editor }: CommandProps) => {
      const type = options.entityType === 'event' ? 'event' : 'task';
      const id = options.id || makeEntityId(prefixOf(type));
      const attrs = attrsFrom(options, id, false);
      if (!dispatch) return true;
      const node = editor.schema.nodes.kestryInlineEntity.create(attrs);
      tr.replaceSelectionWith(node, false);
      const end = tr.mapping.map(tr.selection.to);
      tr.setSelection(TextSelection.near(tr.doc.resolve(end)));
      queueMicrotask(() => tellPlanner(editor, attrs, !!options.id));
      return true;
    },

  insertBlockEntity:
    (options: EntityOptions = {}) =>
    ({ tr, state, dispatch, editor }: CommandProps) => {
      const type = options.entityType === 'event' ? 'event' : 'task';
      const attrs = attrsFrom(options, makeEntityId(prefixOf(type)), true);
      if (!dispatch) return true;
      const { schema } = editor;
      const card = schema.nodes.kestryBlockEntity.create(attrs);
      const paragraph = () => schema.nodes.paragraph.create();
      const sel = state.selection;
      const $from = sel.$from;
      if (sel instanceof NodeSelection && sel.node.isBlock) {
        const after = sel.to;
        tr.insert(after, [card, paragraph()]);
        tr.setSelection(TextSelection.create(tr.doc, after + card.nodeSize + 1));
      } else if ($from.parent.isTextblock && $from.parent.content.size === 0 && $from.depth >= 1) {
        const start = $from.before();
        tr.replaceWith(start, $from.after(), [card, paragraph()]);
        tr.setSelection(TextSelection.create(tr.doc, start + card.nodeSize + 1));
      } else {
        tr.replaceSelectionWith(card, false);
        const end = tr.mapping.map(sel.to);
        if (end >= tr.doc.content.size) tr.insert(tr.doc.content.size, paragraph());
        tr.setSelection(TextSelection.near(tr.doc.resolve(Math.min(end, tr.doc.content.size))));
      }
      tr.scrollIntoView();
      queueMicrotask(() => tellPlanner(editor, attrs, false));
      return true;
    },
};
