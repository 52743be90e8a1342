// Cached planner lists (tasks, events, the scope tree, calendars) and the small notice bus
// that tells embedded task and event cards about changes made elsewhere.
import { kestryAPI } from '$lib/client/kestry-api';
import { toLocalDateKey } from '$lib/stores/dates';
import { isSpecialPath, joinPath } from '$lib/panes/tab-paths';
import type { Tags } from '$lib/tags/tags.svelte';
import { atNextFrame } from '$lib/tree/row-batches';
import { withoutMd } from '$lib/tree/tree-rules';

export interface EntityNotice {
  type: 'task' | 'event';
  action: 'upsert' | 'delete';
  id: string;
  title?: unknown;
  date?: unknown;
  status?: unknown;
  priority?: unknown;
  completed?: boolean;
  nodeId?: unknown;
}

export type EntityListener = (notice: EntityNotice) => void;

export interface EntityChange {
  id: string;
  title?: string;
  status?: string;
  dueDate?: string | null;
  priority?: string | null;
  nodeId?: string | null;
  pageIds?: string[];
  addPageId?: string | null;
  removePageId?: string | null;
  completed?: boolean;
  startTime?: string | null;
  endTime?: string | null;
  isAllDay?: boolean;
}

type Item = Record<string, unknown>;

const isDoneStatus = (status: unknown) =>
  typeof status === 'string' && ['done', 'completed'].includes(status.toLowerCase());

function localNow(): string {
  const now = new Date();
  const pad = (n: number) => String(n).padStart(2, '0');
  return `${toLocalDateKey(now)}T${pad(now.getHours())}:${pad(now.getMinutes())}`;
}

function linkedPages(cached: unknown, change: EntityChange): string[] {
  let pages = Array.isArray(change.pageIds) ? [...change.pageIds] : Array.isArray(cached) ? [...(cached as string[])] : [];
  if (change.addPageId && !pages.includes(change.addPageId)) pages.push(change.addPageId);
  if (change.removePageId) pages = pages.filter((p) => p !== change.removePageId);
  return pages;
}

export class PlannerCaches {
  scopedTasks = $state<Record<string, unknown>[]>([]);
  scopedEvents = $state<Record<string, unknown>[]>([]);
  // Replaced whole, never changed in place: a tree of every page is not worth observing node by
  // node.
  scopeTree = $state.raw<Record<string, unknown>[]>([]);
  isScopedDataLoaded = $state(false);
  calendars = $state<Record<string, unknown>[]>([]);
  // Not observable: the cards subscribe and unsubscribe as they come and go.
  readonly entityMutationListeners = new Set<EntityListener>();

  /**
   * The scoped data is read together with the tags; `currentPagePath` gives the path shown in
   * the primary pane, which a new task or event is linked to.
   */
  constructor(
    private readonly tags: Pick<Tags, 'loadTagsFromDb'>,
    private readonly currentPagePath: () => readonly string[] | null,
  ) {}

  // The load under way, if any: the scope tree of a large workspace is a long answer that the
  // start should ask for once.
  #loading: Promise<void> | null = null;

  // The load asked for after the coming paint, until it begins: a view that asks meanwhile
  // waits for it rather than loading before the paint.
  #afterPaint: Promise<void> | null = null;

  /** Loads the scoped data unless it is loaded; a load already under way is joined. */
  ensureScopedData(): Promise<void> {
    if (this.#afterPaint) return this.#afterPaint;
    if (this.isScopedDataLoaded) return Promise.resolve();
    return this.#loading ?? this.loadScopedData();
  }

  /**
   * Loads the scoped data afresh once the window has painted its coming frame (a timeout set
   * in a frame runs after that frame's paint), unless a load begins before then.
   */
  loadScopedDataAfterPaint(): void {
    const waiting = new Promise<void>((resolve) =>
      atNextFrame(() =>
        setTimeout(() => {
          // A load begun before the paint stands for this one.
          if (this.#afterPaint !== waiting) return void (this.#loading ?? Promise.resolve()).then(resolve);
          this.#afterPaint = null;
          void this.loadScopedData().then(resolve);
        }, 0),
      ),
    );
    this.#afterPaint = waiting;
  }

  // Whether something has read the scope tree since the workspace was loaded. Until then no
  // load asks for it: in a large workspace it is an answer of megabytes whose parse holds the
  // page for a frame of hundreds of milliseconds, and only the search and the link picker ask for
  // it (the link lookup takes it when it is there).
  #scopeTreeWanted = false;
  // The newest scope tree asked for: an older answer that lands later is dropped.
  #scopeTreeAsked = 0;
  #scopeTreeLoad: Promise<void> | null = null;
  #scopeTreeLanded = false;

  /** Whether a scope tree has landed since the workspace was loaded. */
  get hasScopeTree(): boolean {
    return this.#scopeTreeLanded;
  }

  /**
   * The scope tree for a reader that needs it: the first call asks for it, and the answered
   * promise settles once it has landed. From then on the planner's loads keep it fresh.
   */
  wantScopeTree(): Promise<void> {
    if (!this.#scopeTreeWanted) {
      this.#scopeTreeWanted = true;
      this.#scopeTreeLoad = this.#readScopeTree();
    }
    return this.#scopeTreeLoad ?? Promise.resolve();
  }

  /** The scope tree as far as it has landed ([] before); the first read asks for it. */
  readScopeTree(): Record<string, unknown>[] {
    void this.wantScopeTree();
    return this.scopeTree;
  }

  async #readScopeTree(): Promise<void> {
    const asked = ++this.#scopeTreeAsked;
    const tree = await kestryAPI.getScopeTree().catch(() => []);
    if (asked !== this.#scopeTreeAsked || !this.#scopeTreeWanted) return;
    this.scopeTree = tree;
    this.#scopeTreeLanded = true;
  }

  loadScopedData(): Promise<void> {
    this.#afterPaint = null;
    const load = this.#readScopedData().finally(() => {
      if (this.#loading === load) this.#loading = null;
    });
    this.#loading = load;
    return load;
  }

  async #readScopedData(): Promise<void> {
    try {
      const [tasks, events] = await Promise.all([
        kestryAPI.getScopedTasks(null).catch(() => []),
        kestryAPI.getScopedEvents(null, null).catch(() => []),
        this.#scopeTreeWanted ? (this.#scopeTreeLoad = this.#readScopeTree()) : null,
        this.tags.loadTagsFromDb(),
      ]);
      this.scopedTasks = tasks;
      this.scopedEvents = events;
      this.isScopedDataLoaded = true;
    } catch (error) {
      console.error('Error loading scoped data:', error);
    }
  }

  async loadCalendars(): Promise<Record<string, unknown>[]> {
    try {
      this.calendars = await kestryAPI.getCalendars();
      return this.calendars;
    } catch (error) {
      console.error('Failed to load calendars:', error);
      return [];
    }
  }

  registerEntityListener(listener: EntityListener): () => void {
    this.entityMutationListeners.add(listener);
    return () => this.entityMutationListeners.delete(listener);
  }

  notifyTaskUpdated(change: EntityChange): void {
    const cached = this.scopedTasks.find((t) => t.id === change.id);
    if (cached) {
      const next: Item = { ...cached, pageIds: linkedPages(cached.pageIds, change) };
      if (change.title !== undefined) next.title = change.title;
      if (change.status !== undefined) next.status = change.status;
      if (change.nodeId) next.nodeId = change.nodeId;
      if ('dueDate' in change) next.dueDate = change.dueDate;
      if ('priority' in change) next.priority = change.priority;
      this.scopedTasks = this.scopedTasks.map((t) => (t.id === change.id ? next : t));
    } else if (change.title) {
      this.scopedTasks = [
        ...this.scopedTasks,
        { ...this.newItemSource(change, 'Workspace'), status: change.status ?? 'todo', dueDate: change.dueDate ?? null, priority: change.priority ?? null },
      ];
    }
    const item = this.scopedTasks.find((t) => t.id === change.id);
    const status = change.status ?? item?.status;
    const completed = typeof change.completed === 'boolean' ? change.completed : status === undefined ? undefined : isDoneStatus(status);
    this.tellListeners(
      {
        type: 'task',
        action: 'upsert',
        id: change.id,
        title: change.title ?? item?.title,
        date: 'dueDate' in change ? change.dueDate : item?.dueDate,
        status,
        priority: 'priority' in change ? change.priority : item?.priority,
        ...(completed === undefined ? {} : { completed }),
        nodeId: change.nodeId ?? item?.nodeId,
      },
      'Entity mutation listener error:',
    );
  }

  notifyEventUpdated(change: EntityChange): void {
    const cached = this.scopedEvents.find((e) => e.id === change.id);
    if (cached) {
      const next: Item = { ...cached, pageIds: linkedPages(cached.pageIds, change) };
      if (change.title !== undefined) next.title = change.title;
      if (change.startTime) next.startTime = change.startTime;
      if (change.endTime) next.endTime = change.endTime;
      if (typeof change.isAllDay === 'boolean') next.isAllDay = change.isAllDay;
      if (change.nodeId) next.nodeId = change.nodeId;
      this.scopedEvents = this.scopedEvents.map((e) => (e.id === change.id ? next : e));
    } else if (change.title) {
      const start = change.startTime || localNow();
      this.scopedEvents = [
        ...this.scopedEvents,
        {
          ...this.newItemSource(change, 'Workspace'),
          startTime: start,
          endTime: change.endTime || start,
          isAllDay: typeof change.isAllDay === 'boolean' ? change.isAllDay : true,
        },
      ];
    }
    const item = this.scopedEvents.find((e) => e.id === change.id);
    this.tellListeners(
      {
        type: 'event',
        action: 'upsert',
        id: change.id,
        title: change.title ?? item?.title,
        date: change.startTime || item?.startTime,
        nodeId: change.nodeId ?? item?.nodeId,
      },
      'Entity mutation listener error:',
    );
  }

  notifyEntityDeleted(id: string, type: 'task' | 'event'): void {
    if (type === 'task') this.scopedTasks = this.scopedTasks.filter((t) => t.id !== id);
    else this.scopedEvents = this.scopedEvents.filter((e) => e.id !== id);
    this.tellListeners({ type, action: 'delete', id }, 'Entity deletion listener error:');
  }

  /** A new item's id, title, links and source: the page on show in the primary pane, if any. */
  private newItemSource(change: EntityChange, workspaceTitle: string): Item {
    const path = this.currentPagePath();
    const onPage = !!path && path.length > 0 && !isSpecialPath(path);
    const pageId = onPage ? joinPath(path!) : null;
    const linked = change.addPageId ?? pageId;
    return {
      id: change.id,
      title: change.title,
      pageIds: linked ? [linked] : [],
      nodeId: change.nodeId || pageId,
      sourceTitle: onPage ? withoutMd(path![path!.length - 1]) : workspaceTitle,
      sourceType: onPage ? 'page' : 'workspace',
    };
  }

  private tellListeners(notice: EntityNotice, log: string): void {
    for (const listener of [...this.entityMutationListeners]) {
      try {
        listener(notice);
      } catch (error) {
        console.error(log, error);
      }
    }
  }

  /** The workspace is gone: nothing of its planner is kept. */
  forget(): void {
    this.scopedTasks = [];
    this.scopedEvents = [];
    this.scopeTree = [];
    this.#scopeTreeWanted = false;
    this.#scopeTreeLoad = null;
    this.#scopeTreeLanded = false;
    this.isScopedDataLoaded = false;
    this.calendars = [];
  }
}
