// The fields of the task and event dialogs read from a stored record, and the records their
// saves send. Texts a user emptied are sent empty, so that the stored text is cleared too.
import { extractTimeOfDay, hasTimeComponent, parseDateTime, toDateKey, toLocalDateKey } from '$lib/stores/dates';
import type { Item } from './planner-filters';

const str = (value: unknown) => (typeof value === 'string' ? value : '');

/** The pages a record links to: its page list, else its own page, else none. */
export function linkedPagesOf(record: Item): string[] {
  if (Array.isArray(record.pageIds) && record.pageIds.length) return record.pageIds.filter((p): p is string => typeof p === 'string');
  return str(record.pageId) ? [str(record.pageId)] : [];
}

export interface TaskFields {
  id: string;
  title: string;
  description: string;
  status: string;
  priority: string;
  date: string;
  time: string;
  recurring: boolean;
  frequency: string;
  pageId: string;
  sourceTitle: string;
}

export function emptyTaskFields(): TaskFields {
  return { id: '', title: '', description: '', status: 'To Do', priority: 'None', date: '', time: '', recurring: false, frequency: 'Weekly', pageId: '', sourceTitle: '' };
}

/** The day and time of a stored due value, on the local clock. */
export function dueParts(value: unknown): { date: string; time: string } {
  const due = str(value);
  if (!due) return { date: '', time: '' };
  if (!due.includes('T')) return { date: due, time: '' };
  if (parseDateTime(due)) return { date: toDateKey(due), time: hasTimeComponent(due) ? extractTimeOfDay(due, '') : '' };
  const [date, rest] = due.split('T');
  return { date, time: rest.slice(0, 5) };
}

export function taskFieldsFrom(task: Item): TaskFields {
  const source = str(task.sourceTitle);
  return {
    ...emptyTaskFields(),
    id: str(task.id),
    title: str(task.title),
    description: str(task.description),
    status: str(task.status) || 'To Do',
    priority: str(task.priority) || 'None',
    ...dueParts(task.dueDate),
    recurring: task.recurring === true,
    frequency: str(task.recurringFrequency) || 'Weekly',
    pageId: str(task.pageId) || str(task.nodeId),
    sourceTitle: source === 'Workspace' ? '' : source,
  };
}

/** "h:mm am/pm" or "HH:MM" as 24-hour "HH:MM". */
function clock(time: string): string {
  const meridiem = /^(\d{1,2}):(\d{2})\s*(am|pm)$/i.exec(time.trim());
  if (!meridiem) return time.trim();
  let hour = Number(meridiem[1]) % 12;
  if (meridiem[3].toLowerCase() === 'pm') hour += 12;
  return `${String(hour).padStart(2, '0')}:${meridiem[2]}`;
}

/** The due value a save sends: none without a day, the day alone, or the day with its time. */
export function dueValue(date: string, time: string): string | undefined {
  if (!date) return undefined;
  return time ? `${date}T${clock(time)}:00` : date;
}

export function taskSaveRecord(fields: TaskFields, tagIds: string[], dateCleared: boolean): Item {
  const record: Item = {
    title: fields.title.trim(),
    description: fields.description,
    status: fields.status,
    priority: fields.priority,
    recurring: fields.recurring,
    tags: [...tagIds],
  };
  const due = dateCleared ? '' : dueValue(fields.date, fields.time);
  if (due !== undefined) record.dueDate = due;
  if (fields.recurring) record.recurringFrequency = fields.frequency;
  if (fields.id) record.id = fields.id;
  return record;
}

export interface EventFields {
  id: string;
  title: string;
  notes: string;
  location: string;
  calendarId: string;
  date: string;
  start: string;
  end: string;
  allDay: boolean;
  recurrence: string;
  notifications: boolean;
  leadTime: number;
  pageId: string;
  sourceTitle: string;
}

export function emptyEventFields(today = toLocalDateKey()): EventFields {
  return { id: '', title: '', notes: '', location: '', calendarId: 'default', date: today, start: '09:00', end: '10:00', allDay: false, recurrence: 'none', notifications: false, leadTime: 15, pageId: '', sourceTitle: '' };
}

export function eventFieldsFrom(event: Item, today = toLocalDateKey()): EventFields {
  const start = str(event.startTime);
  const end = str(event.endTime);
  const source = str(event.sourceTitle);
  return {
    id: str(event.id),
    title: str(event.title),
    notes: str(event.notes),
    location: str(event.location),
    calendarId: str(event.calendarId) || 'default',
    date: str(event.date) || (start ? toDateKey(start) : '') || today,
    start: hasTimeComponent(start) ? extractTimeOfDay(start) : '09:00',
    end: hasTimeComponent(end) ? extractTimeOfDay(end, '10:00') : '10:00',
    allDay: event.isAllDay === true,
    recurrence: str(event.recurringFrequency) || 'none',
    notifications: event.notifications === true,
    leadTime: typeof event.notificationLeadTime === 'number' ? event.notificationLeadTime : 15,
    pageId: str(event.pageId) || str(event.nodeId),
    sourceTitle: source === 'Workspace' ? '' : source,
  };
}

export function eventSaveRecord(fields: EventFields): Item {
  const at = (time: string, fallback: string) => `${fields.date}T${extractTimeOfDay(time, fallback)}:00`;
  const record: Item = {
    calendarId: fields.calendarId,
    title: fields.title.trim(),
    notes: fields.notes.trim(),
    location: fields.location.trim(),
    date: fields.date,
    startTime: fields.allDay ? fields.date : at(fields.start, '09:00'),
    endTime: fields.allDay ? fields.date : at(fields.end, '10:00'),
    isAllDay: fields.allDay,
    recurring: fields.recurrence !== 'none',
    recurringFrequency: fields.recurrence === 'none' ? null : fields.recurrence,
    notifications: fields.notifications,
    notificationLeadTime: fields.notifications ? fields.leadTime : null,
  };
  if (fields.id) record.id = fields.id;
  return record;
}
