// Reading and changing the task and event entities of a whole document.
import type { Node as PmNode } from '@tiptap/pm/model';
import type { EditorState, Transaction } from '@tiptap/pm/state';
import type { EntityType } from '../format/entity-elements';

const ENTITY_NODES = ['kestryInlineEntity', 'kestryBlockEntity'];

const isEntity = (node: PmNode) => ENTITY_NODES.includes(node.type.name);

/** Every entity id of the document with its type. */
export function documentEntityIds(doc: PmNode): Map<string, EntityType> {
  const ids = new Map<string, EntityType>();
  doc.descendants((node) => {
    if (!isEntity(node)) return true;
    const id = node.attrs.id as string | null;
    if (id) ids.set(id, node.attrs.entityType === 'event' ? 'event' : 'task');
    return false;
  });
  return ids;
}

/** A planner item's change as announced by the store. */
export interface EntityNoticeFields {
  action: 'upsert' | 'delete';
  id: string;
  title?: unknown;
  completed?: unknown;
  status?: unknown;
  dueDate?: unknown;
  date?: unknown;
  priority?: unknown;
  description?: unknown;
}

const isDone = (status: unknown) => typeof status === 'string' && ['done', 'completed'].includes(status.toLowerCase());

/** The node attributes an upsert notice changes (only fields it carries in a usable form). */
function upsertedAttrs(notice: EntityNoticeFields, block: boolean): Record<string, unknown> {
  const out: Record<string, unknown> = {};
  if (typeof notice.title === 'string') out.title = notice.title;
  if (typeof notice.completed === 'boolean') out.completed = notice.completed;
  else if (typeof notice.status === 'string') out.completed = isDone(notice.status);
  const date = notice.dueDate !== undefined ? notice.dueDate : notice.date;
  if (typeof date === 'string' || date === null) out.date = date ?? '';
  if (typeof notice.priority === 'string' || notice.priority === null) out.priority = notice.priority || 'none';
  if (block && typeof notice.description === 'string') out.description = notice.description;
  return out;
}

/**
 * One transaction carrying the notice into every entity with its id: a deleted item leaves its
 * title as plain text (a paragraph for a card), or nothing when it had none; an updated item's
 * fields are copied into the node. Null when nothing in the document changes.
 */
export function entityNoticeTransaction(state: EditorState, notice: EntityNoticeFields): Transaction | null {
  const found: { node: PmNode; pos: number }[] = [];
  state.doc.descendants((node, pos) => {
    if (!isEntity(node)) return true;
    if (node.attrs.id === notice.id) found.push({ node, pos });
    return false;
  });
  if (found.length === 0) return null;
  const { schema } = state;
  const tr = state.tr;
  // from the end, so earlier positions stay valid
  for (const { node, pos } of found.reverse()) {
    const block = node.type.name === 'kestryBlockEntity';
    const title = String(node.attrs.title ?? '');
    if (notice.action === 'delete') {
      const text = title ? schema.text(title) : null;
      if (block) {
        if (text) tr.replaceWith(pos, pos + node.nodeSize, schema.nodes.paragraph.create(null, text));
        else tr.delete(pos, pos + node.nodeSize);
      } else if (text) tr.replaceWith(pos, pos + node.nodeSize, text);
      else tr.delete(pos, pos + node.nodeSize);
      continue;
    }
    const changes = upsertedAttrs(notice, block);
    const changed = Object.entries(changes).some(([key, value]) => node.attrs[key] !== value);
    if (changed) tr.setNodeMarkup(pos, undefined, { ...node.attrs, ...changes });
  }
  return tr.docChanged ? tr : null;
}
