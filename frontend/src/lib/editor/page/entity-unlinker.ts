/**
 * Keeps the planner's page links in step with the entities of the note: a task or event taken
 * out of the page is unlinked from it a little after the edit, so that an undo typed straight
 * away does not unlink and relink the item.
 */
import type { Node as PmNode } from '@tiptap/pm/model';
import type { EntityType } from '../format/entity-elements';
import { documentEntityIds } from '../schema/entity-document';

export const ENTITY_RECONCILE_MS = 300;

export interface UnlinkApi {
  removeItemPage(itemId: string, itemType: string, pageId: string): Promise<unknown>;
  updateScopedTask(task: Record<string, unknown>): Promise<unknown>;
  updateScopedEvent(event: Record<string, unknown>): Promise<unknown>;
}

export interface UnlinkNotices {
  notifyTaskUpdated(change: { id: string; removePageId: string }): void;
  notifyEventUpdated(change: { id: string; removePageId: string }): void;
}

export interface UnlinkHost {
  api: UnlinkApi;
  store: UnlinkNotices;
  /** the document and the page it belongs to; null while there is none to compare */
  current(): { doc: PmNode; path: string } | null;
}

async function unlink(host: UnlinkHost, id: string, type: EntityType, path: string): Promise<void> {
  try {
    await host.api.removeItemPage(id, type, path);
    if (type === 'task') await host.api.updateScopedTask({ id, removePageId: path });
    else await host.api.updateScopedEvent({ id, removePageId: path });
    if (type === 'task') host.store.notifyTaskUpdated({ id, removePageId: path });
    else host.store.notifyEventUpdated({ id, removePageId: path });
  } catch (error) {
    console.error('Failed to unlink entity from page:', error);
  }
}

export class EntityUnlinker {
  private known = new Map<string, EntityType>();
  private timer: ReturnType<typeof setTimeout> | undefined;

  constructor(private readonly host: UnlinkHost) {}

  /** Starts over from the entities of a freshly loaded document. */
  reset(doc: PmNode): void {
    this.cancel();
    this.known = documentEntityIds(doc);
  }

  /** The document changed: compare once the edits pause. */
  changed(): void {
    this.cancel();
    this.timer = setTimeout(() => {
      this.timer = undefined;
      this.reconcile();
    }, ENTITY_RECONCILE_MS);
  }

  /** Runs a waiting comparison now (before the page's text is handed over for good). */
  runPending(doc: PmNode, path: string): void {
    if (this.timer === undefined) return;
    this.cancel();
    this.compare(doc, path);
  }

  /** The item is gone from the planner already; there is nothing to unlink. */
  forget(id: string): void {
    this.known.delete(id);
  }

  dispose(): void {
    this.cancel();
  }

  private reconcile(): void {
    const now = this.host.current();
    if (now) this.compare(now.doc, now.path);
  }

  private compare(doc: PmNode, path: string): void {
    const present = documentEntityIds(doc);
    const removed = [...this.known].filter(([id]) => !present.has(id));
    this.known = present;
    if (path.startsWith('__')) return;
    for (const [id, type] of removed) void unlink(this.host, id, type, path);
  }

  private cancel(): void {
    if (this.timer !== undefined) clearTimeout(this.timer);
    this.timer = undefined;
  }
}
