// The Calendar's items and grids: events and dated tasks as items on their local days, the
// month's cells, stepping by layout, hours of the week grid and the colours of a calendar.
import { formatTime12h, parseDateTime, toDateKey, toLocalDateKey } from '$lib/stores/dates';
import { colorPresetFor } from '$lib/stores/presets';
import { safeColour } from '$lib/editor/format/style-values';
import { isDoneStatus, type Item } from '$lib/planner/planner-filters';

export type CalendarLayout = 'month' | 'week' | 'day';

export interface CalendarItem {
  itemType: 'event' | 'task';
  id: string;
  title: string;
  sourceTitle?: unknown;
  tags?: unknown;
  nodeId?: unknown;
  date: string;
  time: string;
  startTime?: string;
  endTime?: string;
  isAllDay: boolean;
  calendarId?: string;
  completed?: boolean;
  raw: Item;
}

const str = (value: unknown) => (typeof value === 'string' ? value : '');

export function eventItem(event: Item): CalendarItem {
  const start = str(event.startTime);
  return {
    itemType: 'event',
    id: str(event.id),
    title: str(event.title),
    sourceTitle: event.sourceTitle,
    tags: event.tags,
    nodeId: event.nodeId,
    date: toDateKey(str(event.date) || start),
    time: start,
    startTime: start,
    endTime: str(event.endTime),
    isAllDay: event.isAllDay === true,
    calendarId: str(event.calendarId) || 'default',
    raw: event,
  };
}

export function taskItem(task: Item): CalendarItem | null {
  const due = str(task.dueDate);
  if (!due) return null;
  return {
    itemType: 'task',
    id: str(task.id),
    title: str(task.title),
    sourceTitle: task.sourceTitle,
    tags: task.tags,
    nodeId: task.nodeId,
    date: toDateKey(due),
    time: due,
    isAllDay: !due.includes('T'),
    completed: isDoneStatus(task.status),
    raw: task,
  };
}

export interface MonthCell {
  date: Date;
  key: string;
  inMonth: boolean;
}

/** The month's days from the Sunday before its first, filled to 35 cells, or 42 when needed. */
export function monthCells(current: Date): MonthCell[] {
  const year = current.getFullYear();
  const month = current.getMonth();
  const lead = new Date(year, month, 1).getDay();
  const days = new Date(year, month + 1, 0).getDate();
  const count = lead + days > 35 ? 42 : 35;
  return Array.from({ length: count }, (_, i) => {
    const date = new Date(year, month, 1 - lead + i);
    return { date, key: toLocalDateKey(date), inMonth: date.getMonth() === month };
  });
}

/** "Previous" (-1) or "Next" (1): a month (same day, or the shorter month's last), a week or a day. */
export function stepDate(current: Date, layout: CalendarLayout, direction: 1 | -1): Date {
  if (layout === 'week') return new Date(current.getFullYear(), current.getMonth(), current.getDate() + 7 * direction);
  if (layout === 'day') return new Date(current.getFullYear(), current.getMonth(), current.getDate() + direction);
  const target = current.getMonth() + direction;
  const last = new Date(current.getFullYear(), target + 1, 0).getDate();
  return new Date(current.getFullYear(), target, Math.min(current.getDate(), last));
}

export function weekDays(current: Date): Date[] {
  const sunday = current.getDate() - current.getDay();
  return Array.from({ length: 7 }, (_, i) => new Date(current.getFullYear(), current.getMonth(), sunday + i));
}

export function headerTitle(current: Date, layout: CalendarLayout): string {
  if (layout === 'month') return current.toLocaleDateString('en-US', { month: 'long', year: 'numeric' });
  if (layout === 'day') return current.toLocaleDateString('en-US', { weekday: 'short', month: 'short', day: 'numeric', year: 'numeric' });
  const [first, , , , , , last] = weekDays(current);
  return `${first.toLocaleDateString('en-US', { month: 'short', day: 'numeric' })} - ${last.toLocaleDateString('en-US', { month: 'short', day: 'numeric', year: 'numeric' })}`;
}

/** The hour an item sits in, or null for a bare date or a text without a time. */
export function hourOfValue(value: unknown): number | null {
  const t = str(value).trim();
  if (!t || /^\d{4}-\d{2}-\d{2}$/.test(t)) return null;
  const meridiem = /(\d{1,2})(?::\d{2}(?::\d{2})?)?\s*(am|pm)\s*$/i.exec(t);
  if (meridiem) {
    const h = Number(meridiem[1]) % 12;
    return meridiem[2].toLowerCase() === 'pm' ? h + 12 : h;
  }
  if (/(Z|[+-]\d{2}:?\d{2})$/i.test(t)) return parseDateTime(t)?.getHours() ?? null;
  const trailing = /(?:^|\D)(\d{1,2}):\d{2}(?::\d{2}(?:\.\d+)?)?$/.exec(t);
  if (trailing && Number(trailing[1]) <= 23) return Number(trailing[1]);
  return parseDateTime(t)?.getHours() ?? null;
}

export function isAllDayItem(item: CalendarItem): boolean {
  return item.isAllDay || hourOfValue(item.time || item.startTime) === null;
}

export function eventTimeRange(start: unknown, end: unknown, allDay: boolean): string {
  if (allDay) return 'All day';
  if (!str(start)) return '';
  const from = formatTime12h(str(start));
  if (!from) return 'All day';
  const to = formatTime12h(str(end));
  return !to || to === from ? from : `${from} – ${to}`;
}

/** The style of an event chip: a preset's variables, else tints of a safe six-digit colour. */
export function calendarColorStyle(calendarId: unknown, calendars: readonly Item[]): string {
  const id = str(calendarId) || 'default';
  const calendar = calendars.find((c) => c.id === id);
  const colour = safeColour(calendar?.color) ?? '#7a2048';
  const preset = colorPresetFor(colour);
  if (preset) {
    const v = (part: string) => `var(--preset-${preset.id}-${part})`;
    return `background-color:${v('bg')};border-color:${v('border')};color:${v('text')}`;
  }
  const hex = /^#([0-9a-f]{6})$/i.exec(colour)?.[1];
  const part = (i: number, fallback: number) => (hex ? parseInt(hex.slice(i, i + 2), 16) : fallback);
  const [r, g, b] = [part(0, 122), part(2, 32), part(4, 72)];
  return `background-color:rgba(${r}, ${g}, ${b}, 0.16);border-color:rgba(${r}, ${g}, ${b}, 0.4);color:${colour}`;
}

/** A calendar's dot colour: its own when safe, else the default calendar colour. */
export const calendarColour = (calendar: Item | undefined) => safeColour(calendar?.color) ?? '#7a2048';

/** What the month and week grids are given by the view. */
export type CalendarGridProps = {
  current: Date;
  items: CalendarItem[];
  onSelect: (item: CalendarItem) => void;
  onToggle: (id: string) => void;
  onSelectDay: (date: Date) => void;
};
