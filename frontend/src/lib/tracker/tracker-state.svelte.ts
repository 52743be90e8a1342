// The Tracker's tasks and every change made from its board and list. A change is shown at
// once, then sent; when the native side refuses it the task is put back as it was and the
// failure is shown.
import { kestryAPI } from '$lib/client/kestry-api';
import { dialogs } from '$lib/stores/dialog-queue.svelte';
import { readStored, writeStored } from '$lib/stores/storage';
import type { EntityNotice } from '$lib/planner/planner-caches.svelte';
import { isDoneStatus, matchesText, type Item } from '$lib/planner/planner-filters';
import { passesViewFilters, viewFollowedPage, viewScope } from '$lib/planner/view-scope';
import type { WorkspaceStore } from '$lib/workspace/workspace-store';
import { dropChange, groupTasks, readGrouping, sortTasks, type Grouping, type SortBy } from './tracker-groups';

export type TrackerLayout = 'board' | 'list';

const str = (value: unknown) => (typeof value === 'string' ? value : '');

/** The view's copy of a task after a change: a due date moves the deadline with it. */
function patched(task: Item, change: Item): Item {
  const next: Item = { ...task };
  for (const [key, value] of Object.entries(change)) {
    if (key === 'clearDueDate' || key === 'clearDeadline') continue;
    next[key] = value;
  }
  if ('dueDate' in change) next.deadline = change.dueDate;
  return next;
}

export class TrackerState {
  tasks = $state<Item[]>([]);
  layout = $state<TrackerLayout>('board');
  grouping = $state<Grouping>('status');
  sortBy = $state<SortBy>('created');
  filterText = $state('');
  /** the last change the native side refused, shown until the next change */
  failure = $state<string | null>(null);

  constructor(private readonly store: WorkspaceStore) {
    this.layout = readStored('kestry_tracker_layout') === 'list' ? 'list' : 'board';
    this.grouping = readGrouping(readStored('kestry_tracker_groupby'));
  }

  readonly visibleTasks = $derived.by(() => {
    const scope = viewScope(this.store, false);
    return this.tasks.filter(
      (task) =>
        passesViewFilters(this.store, scope, task) &&
        matchesText(this.filterText, [task.title, task.description], task.tags),
    );
  });

  readonly groups = $derived(groupTasks(this.visibleTasks, this.grouping));

  setLayout(layout: TrackerLayout): void {
    this.layout = layout;
    writeStored('kestry_tracker_layout', layout);
  }

  setGrouping(grouping: Grouping): void {
    this.grouping = grouping;
    writeStored('kestry_tracker_groupby', grouping);
  }

  sorted(tasks: Item[], sort: SortBy = this.sortBy): Item[] {
    return sortTasks(tasks, sort);
  }

  async load(): Promise<void> {
    try {
      this.tasks = await kestryAPI.getScopedTasks(null);
    } catch (error) {
      console.error('Failed to load tasks for Tracker:', error);
      this.tasks = [];
    }
  }

  /** What the store's entity notices change in the list. */
  onNotice(notice: EntityNotice): void {
    if (notice.type !== 'task') return;
    if (notice.action === 'delete') {
      this.tasks = this.tasks.filter((t) => t.id !== notice.id);
      return;
    }
    const task = this.tasks.find((t) => t.id === notice.id);
    if (!task) {
      void this.load();
      return;
    }
    const next: Item = { ...task };
    for (const key of ['title', 'status', 'priority', 'description'] as const) {
      if ((notice as unknown as Item)[key] !== undefined) next[key] = (notice as unknown as Item)[key];
    }
    if (notice.date !== undefined) {
      next.dueDate = notice.date;
      next.deadline = notice.date;
    }
    this.replace(next);
  }

  private replace(task: Item): void {
    this.tasks = this.tasks.map((t) => (t.id === task.id ? task : t));
  }

  /** Shows `change` at once and sends it; answers whether it was stored. */
  private async change(id: string, change: Item, log: string, failure: string): Promise<boolean> {
    const before = this.tasks.find((t) => t.id === id);
    if (!before) return false;
    this.failure = null;
    this.replace(patched(before, change));
    const stored = await kestryAPI.updateScopedTask({ id, ...change });
    if (!stored) {
      console.error(log, id);
      const current = this.tasks.find((t) => t.id === id);
      if (current) this.replace(before);
      this.failure = failure;
      return false;
    }
    const notice: Record<string, unknown> = { id };
    for (const key of ['status', 'priority', 'dueDate'] as const) if (key in change) notice[key] = change[key];
    if ('status' in change) notice.completed = isDoneStatus(change.status);
    this.store.planner.notifyTaskUpdated(notice as { id: string });
    return true;
  }

  /** A card dropped on a column; answers false when the column takes no drop or it failed. */
  moveTask(id: string, columnId: string): Promise<boolean> {
    const task = this.tasks.find((t) => t.id === id);
    const change = task ? dropChange(task, this.grouping, columnId) : null;
    if (!change) return Promise.resolve(false);
    delete change.id;
    const what = this.grouping === 'due_date' ? 'due date' : this.grouping;
    return this.change(id, change, `Failed to update ${what} on drag:`, `The task could not be moved: its ${what} was not saved.`);
  }

  toggleTask(id: string): Promise<boolean> {
    const task = this.tasks.find((t) => t.id === id);
    const status = task && isDoneStatus(task.status) ? 'To Do' : 'Done';
    return this.change(id, { status }, 'Failed to toggle task:', 'The task could not be updated.');
  }

  setStatus(id: string, status: string): Promise<boolean> {
    return this.change(id, { status }, 'Failed to update status:', 'The status could not be saved.');
  }

  setPriority(id: string, priority: string): Promise<boolean> {
    return this.change(id, { priority }, 'Failed to update priority:', 'The priority could not be saved.');
  }

  setDueDate(id: string, dueDate: string | null): Promise<boolean> {
    return this.change(id, { dueDate: dueDate || null }, 'Failed to update due date:', 'The due date could not be saved.');
  }

  async createTask(fields: { title: string; status: string; priority: string; dueDate?: string; tags: string[] }): Promise<void> {
    const nodeId = this.store.scope.sidebarScope.mode === 'follow_me' ? viewFollowedPage(this.store) : null;
    const task: Item = { title: fields.title, status: fields.status, dueDate: fields.dueDate, tags: fields.tags };
    if (fields.priority && fields.priority !== 'none') task.priority = fields.priority;
    if (nodeId) task.nodeId = nodeId;
    const created = await kestryAPI.createScopedTask(task);
    if (!created) {
      this.failure = 'The task could not be created.';
      throw new Error('create_scoped_task failed');
    }
    this.failure = null;
    this.tasks = [created, ...this.tasks.filter((t) => t.id !== created.id)];
    this.store.planner.notifyTaskUpdated({
      id: str(created.id),
      title: str(created.title),
      status: str(created.status),
      dueDate: (created.dueDate as string | null) ?? null,
      priority: (created.priority as string | null) ?? null,
      nodeId: (created.nodeId as string | null) ?? null,
    });
  }

  async deleteTask(id: string): Promise<void> {
    const yes = await dialogs.confirm({
      title: 'Delete Task',
      message: 'Are you sure you want to delete this task? This action cannot be undone.',
      confirmText: 'Delete',
      variant: 'danger',
    });
    if (!yes) return;
    if (!(await kestryAPI.deleteScopedTask(id))) {
      console.error('Failed to delete task:', id);
      this.failure = 'The task could not be deleted.';
      return;
    }
    this.tasks = this.tasks.filter((t) => t.id !== id);
    this.store.planner.notifyEntityDeleted(id, 'task');
  }

  private subtasksOf(taskId: string): Item[] {
    const task = this.tasks.find((t) => t.id === taskId);
    return Array.isArray(task?.subtasks) ? (task.subtasks as Item[]) : [];
  }

  private setSubtasks(taskId: string, subtasks: Item[]): void {
    const task = this.tasks.find((t) => t.id === taskId);
    if (task) this.replace({ ...task, subtasks });
  }

  async addSubtask(taskId: string, fields: { title: string; status: string; priority: string; deadline: string | null }): Promise<boolean> {
    const created = await kestryAPI.createSubtask({
      taskId,
      title: fields.title,
      status: fields.status || 'To Do',
      priority: fields.priority || 'none',
      deadline: fields.deadline || null,
    });
    if (!created) {
      console.error('Failed to create subtask:', taskId);
      this.failure = 'The subtask could not be added.';
      return false;
    }
    this.failure = null;
    this.setSubtasks(taskId, [...this.subtasksOf(taskId), created]);
    return true;
  }

  async updateSubtask(taskId: string, change: Item & { id: string }): Promise<boolean> {
    const before = this.subtasksOf(taskId);
    this.failure = null;
    this.setSubtasks(taskId, before.map((s) => (s.id === change.id ? { ...s, ...change } : s)));
    const stored = await kestryAPI.updateSubtask(change);
    if (!stored) {
      console.error('Failed to update subtask:', change.id);
      this.setSubtasks(taskId, before);
      this.failure = 'The subtask could not be saved.';
      return false;
    }
    return true;
  }

  toggleSubtask(taskId: string, subtask: Item): Promise<boolean> {
    const done = str(subtask.status).toLowerCase() === 'done';
    return this.updateSubtask(taskId, { id: str(subtask.id), status: done ? 'To Do' : 'Done' });
  }

  async deleteSubtask(taskId: string, id: string): Promise<boolean> {
    if (!(await kestryAPI.deleteSubtask(id))) {
      console.error('Failed to delete subtask:', id);
      this.failure = 'The subtask could not be deleted.';
      return false;
    }
    this.setSubtasks(taskId, this.subtasksOf(taskId).filter((s) => s.id !== id));
    return true;
  }
}
