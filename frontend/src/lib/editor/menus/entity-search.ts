// The task and event menu's search: which planner items match, and what a chosen one becomes.
import type { EntityOptions } from '../schema/entity-commands';

type Item = Record<string, unknown>;
const str = (v: unknown) => (typeof v === 'string' ? v : '');

/** Items whose title, description (tasks) or notes (events), or a tag holds the search text. */
export function entityResults(items: readonly Item[], type: 'task' | 'event', search: string): Item[] {
  const q = search.trim().toLowerCase();
  if (!q) return items.slice(0, 10);
  const text = type === 'task' ? 'description' : 'notes';
  return items
    .filter((item) => {
      const tags = Array.isArray(item.tags) ? item.tags.map(str) : [];
      return [str(item.title), str(item[text]), ...tags].some((s) => s.toLowerCase().includes(q));
    })
    .slice(0, 15);
}

export const itemDate = (item: Item) => str(item.dueDate) || str(item.start) || str(item.date);

export function pageCount(item: Item): string {
  const pages = Array.isArray(item.pageIds) ? item.pageIds.length : Array.isArray(item.pages) ? item.pages.length : 0;
  return pages > 0 ? `${pages} ${pages === 1 ? 'page' : 'pages'}` : '';
}

/** An existing item as a pill: linked, not created again. */
export function existingEntity(item: Item, type: 'task' | 'event'): EntityOptions {
  return {
    id: str(item.id),
    entityType: type,
    title: str(item.title),
    date: type === 'task' ? str(item.dueDate) : str(item.start) || str(item.date),
    completed: type === 'task' && str(item.status).toLowerCase() === 'done',
    priority: str(item.priority) || 'none',
    isEditing: false,
  };
}
