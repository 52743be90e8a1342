// The Tracker's columns: which column a task belongs to under each grouping, the order inside
// a column, what a drop on a column changes, and what the create dialog starts with.
import { addLocalDays, extractTimeOfDay, hasTimeComponent, toDateKey, toLocalDateKey } from '$lib/stores/dates';
import { priorityPreset, statusPreset } from '$lib/stores/presets';
import { isDoneStatus, type Item } from '$lib/planner/planner-filters';

export type Grouping = 'status' | 'priority' | 'due_date';
export type SortBy = 'created' | 'edited' | 'alphabetical' | 'deadline';

export interface Column {
  id: string;
  title: string;
  color: string;
}

export interface Group extends Column {
  tasks: Item[];
}

const DUE_COLOURS = ['#EF4444', '#10B981', '#3B82F6', '#8B5CF6', '#6B7280', '#9CA3AF'];

export const COLUMNS: Record<Grouping, Column[]> = {
  status: [
    ['To Do', 'To Do'],
    ['In Progress', 'In Progress'],
    ['Done', 'Done'],
    ['None', 'No Status'],
  ].map(([id, title]) => ({ id, title, color: statusPreset(id).light })),
  priority: [
    ['urgent', 'Urgent'],
    ['high', 'High'],
    ['medium', 'Medium'],
    ['low', 'Low'],
    ['none', 'No Priority'],
  ].map(([id, title]) => ({ id, title, color: priorityPreset(id).light })),
  due_date: [
    ['overdue', 'Overdue'],
    ['today', 'Today'],
    ['tomorrow', 'Tomorrow'],
    ['next7days', 'Next 7 Days'],
    ['later', 'Later'],
    ['nodate', 'No Due Date'],
  ].map(([id, title], i) => ({ id, title, color: DUE_COLOURS[i] })),
};

export const readGrouping = (value: unknown): Grouping =>
  value === 'priority' || value === 'due_date' ? value : 'status';

const str = (value: unknown) => (typeof value === 'string' ? value : '');

/** The id of the task's column under the grouping, or null when it belongs to none. */
export function columnOf(task: Item, grouping: Grouping, now = new Date()): string | null {
  if (grouping === 'status') {
    // A task without a status is a new one: it is shown as "To Do".
    const status = (str(task.status) || 'To Do').toLowerCase();
    return COLUMNS.status.find((c) => c.id.toLowerCase() === status)?.id ?? null;
  }
  if (grouping === 'priority') {
    const priority = (str(task.priority) || 'none').toLowerCase();
    return COLUMNS.priority.find((c) => c.id === priority)?.id ?? null;
  }
  const due = str(task.dueDate);
  if (!due) return 'nodate';
  const key = toDateKey(due);
  const today = toLocalDateKey(now);
  const tomorrow = toLocalDateKey(addLocalDays(now, 1));
  const week = toLocalDateKey(addLocalDays(now, 7));
  if (key < today) return isDoneStatus(task.status) ? null : 'overdue';
  if (key === today) return 'today';
  if (key === tomorrow) return 'tomorrow';
  return key <= week ? 'next7days' : 'later';
}

export function groupTasks(tasks: readonly Item[], grouping: Grouping, now = new Date()): Group[] {
  const groups = COLUMNS[grouping].map((column) => ({ ...column, tasks: [] as Item[] }));
  for (const task of tasks) {
    const id = columnOf(task, grouping, now);
    groups.find((g) => g.id === id)?.tasks.push(task);
  }
  return groups;
}

export function sortTasks(tasks: readonly Item[], sort: SortBy): Item[] {
  const list = [...tasks];
  const desc = (key: (t: Item) => string) => list.sort((a, b) => key(b).localeCompare(key(a)));
  if (sort === 'created') return desc((t) => str(t.createdAt));
  if (sort === 'edited') return desc((t) => str(t.updatedAt) || str(t.createdAt));
  if (sort === 'alphabetical') return list.sort((a, b) => str(a.title).localeCompare(str(b.title)));
  const at = (t: Item) => str(t.deadline) || str(t.dueDate);
  return list.sort((a, b) => {
    const x = at(a);
    const y = at(b);
    if (!x || !y) return x ? -1 : y ? 1 : 0;
    return x < y ? -1 : x > y ? 1 : 0;
  });
}

/** The change a drop on a column makes, or null when the column takes no drop. */
export function dropChange(task: Item, grouping: Grouping, columnId: string, now = new Date()): Item | null {
  if (grouping === 'status') return { id: task.id, status: columnId };
  if (grouping === 'priority') return { id: task.id, priority: columnId };
  if (columnId === 'nodate') return { id: task.id, dueDate: null, clearDueDate: true, clearDeadline: true };
  const days = { today: 0, tomorrow: 1, next7days: 7 }[columnId];
  if (days === undefined) return null;
  const key = toLocalDateKey(addLocalDays(now, days));
  const due = str(task.dueDate);
  // A bare date is due all day; a time of day the task had is kept on its new day.
  const dueDate = due && hasTimeComponent(due) ? `${key}T${extractTimeOfDay(due)}:00` : key;
  return { id: task.id, dueDate };
}

export interface CreatePresets {
  status: string;
  priority: string;
  dueDate: string;
  tags: string[];
}

export function createPresets(grouping: Grouping, columnId: string, activeTagFilter: string | null, now = new Date()): CreatePresets {
  const presets: CreatePresets = {
    status: 'To Do',
    priority: 'none',
    dueDate: '',
    tags: activeTagFilter ? [activeTagFilter.replace(/^#+/, '')] : [],
  };
  if (grouping === 'status' && columnId !== 'None') presets.status = columnId;
  if (grouping === 'priority' && columnId !== 'none') presets.priority = columnId;
  const days = { today: 0, tomorrow: 1, next7days: 7 }[columnId];
  if (grouping === 'due_date' && days !== undefined) presets.dueDate = toLocalDateKey(addLocalDays(now, days));
  return presets;
}

/** What the create dialog hands over: a chosen day is due at 09:00 local time, as a UTC text. */
export function newTaskHandOver(fields: { title: string; status: string; priority: string; dueDate: string; tags: string[] }) {
  const [y, m, d] = fields.dueDate.split('-').map(Number);
  const dueDate = fields.dueDate && y && m && d ? new Date(y, m - 1, d, 9, 0, 0, 0).toISOString() : undefined;
  return {
    title: fields.title.trim(),
    status: fields.status,
    priority: fields.priority,
    ...(dueDate ? { dueDate } : {}),
    tags: [...fields.tags],
  };
}
