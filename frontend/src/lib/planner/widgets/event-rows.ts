// The planner events as the tools panel's widgets list them: their local day and time, whether
// they are past, the line under their title, and which of them the scope keeps.
import {
  addLocalDays,
  extractTimeOfDay,
  formatShortDate,
  formatTime12h,
  hasTimeComponent,
  toDateKey,
  toLocalDateKey,
  todayTomorrowLabel,
} from '$lib/stores/dates';

type Item = Record<string, unknown>;

const str = (value: unknown) => (typeof value === 'string' ? value.trim() : '');
const BARE_DATE = /^\d{4}-\d{2}-\d{2}$/;
/** The editor's events may store a start that is only a time of day ("9:30", "2:30 pm"). */
const BARE_TIME = /^\d{1,2}:\d{2}(?::\d{2})?\s*(?:am|pm)?$/i;

export interface EventRow {
  id: string;
  title: string;
  /** the local day, "YYYY-MM-DD", or "" when the event names none */
  dateKey: string;
  /** the local start, "HH:MM", or null for an all-day event or one without a time of day */
  time: string | null;
  isAllDay: boolean;
  startTime: string;
  sourceTitle: string;
  nodeId: string;
}

/** The event's local day: its own date first, else the local day of its start. */
export function eventDateKey(event: Item): string {
  const own = str(event.date);
  if (BARE_DATE.test(own)) return own;
  if (own && !BARE_TIME.test(own)) {
    const key = toDateKey(own);
    if (BARE_DATE.test(key)) return key;
  }
  const start = str(event.startTime);
  if (!start || BARE_TIME.test(start)) return '';
  const key = toDateKey(start);
  return BARE_DATE.test(key) ? key : '';
}

/** The event's local start time, "HH:MM", when its start has a time of day. */
export function eventTime(event: Item): string | null {
  if (event.isAllDay === true) return null;
  const start = str(event.startTime);
  if (!start || !hasTimeComponent(start)) return null;
  return extractTimeOfDay(start, '');
}

export function eventRow(event: Item, fallbackDateKey = ''): EventRow {
  return {
    id: str(event.id),
    title: str(event.title),
    dateKey: eventDateKey(event) || fallbackDateKey,
    time: eventTime(event),
    isAllDay: event.isAllDay === true,
    startTime: str(event.startTime),
    sourceTitle: str(event.sourceTitle),
    nodeId: str(event.nodeId),
  };
}

/**
 * Whether the event is over for the lists of what is coming: a day before today; today, a timed
 * event once its start minute has gone by (09:00 is past from 09:01), an all-day one at midnight.
 */
export function isEventPast(row: Pick<EventRow, 'dateKey' | 'time'>, now: Date): boolean {
  const today = toLocalDateKey(now);
  if (!row.dateKey || row.dateKey > today) return false;
  if (row.dateKey < today) return true;
  if (!row.time) return false;
  const [hour, minute] = row.time.split(':').map(Number);
  const end = new Date(now.getFullYear(), now.getMonth(), now.getDate(), hour, minute, 59, 999);
  return end.getTime() < now.getTime();
}

/** "Today, 2:30 pm", "Tomorrow, All Day", or the time ("All Day") and the short date after "|". */
export function eventTimeLine(row: Pick<EventRow, 'dateKey' | 'time' | 'isAllDay'>, now: Date): { label: string; date: string | null } {
  const timed = !row.isAllDay && row.time !== null;
  const start = timed ? `${row.dateKey}T${row.time}` : row.dateKey;
  const near = todayTomorrowLabel(row.dateKey, start, !timed, now);
  if (near) return { label: near, date: null };
  return { label: timed ? formatTime12h(start) : 'All Day', date: row.dateKey ? formatShortDate(row.dateKey) : null };
}

const byDayThenTime = (a: EventRow, b: EventRow) =>
  a.dateKey.localeCompare(b.dateKey) || (a.time ?? '00:00').localeCompare(b.time ?? '00:00');

/** What's on today: today's events by start. */
export function todaysRows(events: readonly Item[], now: Date): EventRow[] {
  const today = toLocalDateKey(now);
  return events
    .map((event) => eventRow(event, today))
    .filter((row) => row.dateKey === today)
    .sort(byDayThenTime);
}

/** The events still to come, by day and time. */
export function upcomingRows(events: readonly Item[], now: Date): EventRow[] {
  return events
    .map((event) => eventRow(event))
    .filter((row) => row.dateKey && !isEventPast(row, now))
    .sort(byDayThenTime);
}

export const tomorrowKey = (now: Date) => toLocalDateKey(addLocalDays(now, 1));

/** The start a new event is stored with: the day alone (all day), or the day and "HH:MM". */
export function newEventStart(dateKey: string, timeText: string): { startTime: string; isAllDay: boolean } {
  const time = timeText.trim();
  if (!time) return { startTime: dateKey, isAllDay: true };
  return { startTime: `${dateKey}T${extractTimeOfDay(time, '09:00')}`, isAllDay: false };
}

export interface WidgetScope {
  mode: string | undefined;
  /** the primary pane's path, joined with "/" */
  activePath: string;
  manualPaths: readonly string[];
}

const linkedTo = (item: Item, path: string) => {
  const node = str(item.nodeId);
  if (node && (node === path || node.includes(path))) return true;
  const pages = Array.isArray(item.pageIds) ? item.pageIds : [];
  return pages.some((page) => typeof page === 'string' && (page === path || page.includes(path)));
};

const linkedToOneOf = (item: Item, paths: readonly string[]) => {
  const node = str(item.nodeId);
  const pages = Array.isArray(item.pageIds) ? item.pageIds.filter((p): p is string => typeof p === 'string') : [];
  return paths.some((path) => node === path || pages.includes(path));
};

/** The events the scope keeps, then only those of visible calendars (when there are calendars). */
export function scopeFilteredEvents(events: readonly Item[], scope: WidgetScope, calendars: readonly Item[]): Item[] {
  const visible = new Set(calendars.filter((c) => c.isVisible !== false).map((c) => str(c.id)));
  return events.filter((event) => {
    if (scope.mode === 'follow_me' && scope.activePath && !scope.activePath.startsWith('__') && !linkedTo(event, scope.activePath)) {
      return false;
    }
    if (scope.mode === 'manual' && !linkedToOneOf(event, scope.manualPaths)) return false;
    if (calendars.length > 0 && !visible.has(str(event.calendarId) || 'default')) return false;
    return true;
  });
}

/** The tasks the scope keeps: none while following Home or nothing. */
export function scopeFilteredTasks(tasks: readonly Item[], scope: WidgetScope): Item[] {
  if (scope.mode === 'follow_me') {
    if (!scope.activePath || scope.activePath === '__home__') return [];
    return tasks.filter((task) => linkedTo(task, scope.activePath));
  }
  if (scope.mode === 'manual') return tasks.filter((task) => scope.manualPaths.some((path) => linkedTo(task, path)));
  return [...tasks];
}
