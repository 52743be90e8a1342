// The scoped tasks widget's rows: their due moment, whether they are overdue, and the order and
// the view filter the widget shows them in.
import { hasTimeComponent, parseDateTime, relativeDueLabel } from '$lib/stores/dates';
import { isDoneStatus } from '../planner-filters';

type Item = Record<string, unknown>;

export type TaskView = 'all' | 'completed' | 'todo';

export const WIDGET_PRIORITIES = [
  { id: 'none', label: 'None', color: undefined },
  { id: 'urgent', label: 'Urgent', color: '#EF4444' },
  { id: 'high', label: 'High', color: '#F97316' },
  { id: 'medium', label: 'Medium', color: '#EAB308' },
  { id: 'low', label: 'Low', color: '#3B82F6' },
] as const;

const RANK: Record<string, number> = { urgent: 4, high: 3, medium: 2, low: 1, none: 0 };
export const WORKSPACE_TASK_LIMIT = 20;

const str = (value: unknown) => (typeof value === 'string' ? value : '');

export interface TaskRow {
  id: string;
  title: string;
  done: boolean;
  priority: string;
  date: string;
  deadline: string;
  nodeId: string;
  pageIds: string[];
  sourceTitle: string;
  timestamp: number | null;
  isOverdue: boolean;
}

export function normalPriority(value: unknown): string {
  const key = str(value).trim().toLowerCase();
  return key in RANK ? key : 'none';
}

/** The end of a due text: the instant when it has a time, else the last millisecond of its day. */
export function dueMoment(value: string): number | null {
  const moment = parseDateTime(value);
  if (!moment) return null;
  if (hasTimeComponent(value)) return moment.getTime();
  return new Date(moment.getFullYear(), moment.getMonth(), moment.getDate(), 23, 59, 59, 999).getTime();
}

export function taskRow(task: Item, now: Date): TaskRow {
  const done = isDoneStatus(task.status);
  const date = str(task.dueDate) || str(task.deadline);
  const timestamp = date ? dueMoment(date) : null;
  const pageIds = Array.isArray(task.pageIds)
    ? task.pageIds.filter((p): p is string => typeof p === 'string')
    : str(task.pageId)
      ? [str(task.pageId)]
      : [];
  return {
    id: str(task.id),
    title: str(task.title),
    done,
    priority: normalPriority(task.priority),
    date,
    deadline: date ? relativeDueLabel(date, { isCompleted: done }, now) : '',
    nodeId: str(task.nodeId),
    pageIds,
    sourceTitle: str(task.sourceTitle),
    timestamp,
    isOverdue: !done && timestamp !== null && timestamp < now.getTime(),
  };
}

function compareRows(a: TaskRow, b: TaskRow): number {
  if (a.done !== b.done) return a.done ? 1 : -1;
  const rank = RANK[b.priority] - RANK[a.priority];
  if (rank) return rank;
  if (a.timestamp !== null && b.timestamp !== null && a.timestamp !== b.timestamp) return a.timestamp - b.timestamp;
  if ((a.timestamp === null) !== (b.timestamp === null)) return a.timestamp === null ? 1 : -1;
  return a.title.localeCompare(b.title);
}

/** The rows the widget shows: by view, ordered, at most 20 for the whole workspace. */
export function shownTaskRows(rows: readonly TaskRow[], view: TaskView, workspaceMode: boolean): TaskRow[] {
  const kept = rows.filter((row) => (view === 'todo' ? !row.done : view === 'completed' ? row.done : true)).sort(compareRows);
  return workspaceMode ? kept.slice(0, WORKSPACE_TASK_LIMIT) : kept;
}

export const NEXT_VIEW: Record<TaskView, TaskView> = { all: 'completed', completed: 'todo', todo: 'all' };
export const VIEW_TITLES: Record<TaskView, string> = {
  all: 'View: All (click to view completed)',
  completed: 'View: Completed (click to view to-do)',
  todo: 'View: To-do (click to view all)',
};
export const EMPTY_TEXTS: Record<TaskView, string> = {
  all: 'No tasks found in current scope',
  completed: 'No completed tasks in current scope',
  todo: 'No to-do tasks in current scope',
};
