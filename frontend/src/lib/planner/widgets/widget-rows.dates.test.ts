import { describe, expect, it } from 'vitest';
import { monthGrid } from '$lib/shell/controls/picker-rules';
import { toLocalDateKey } from '$lib/stores/dates';
import { eventDateKey, eventRow, eventTimeLine, isEventPast, newEventStart, todaysRows, upcomingRows } from './event-rows';
import { shownTaskRows, taskRow } from './task-rows';

const at = (h: number, m = 0, s = 0) => new Date(2026, 2, 4, h, m, s);
const TODAY = '2026-03-04';

describe('the days and times of events', () => {
  it.each([
    ['its own date before its start', { date: '2026-03-05', startTime: '2026-03-04T09:00' }, '2026-03-05'],
    ['the local day of a zoned start', { startTime: new Date(2026, 2, 4, 23, 30).toISOString() }, TODAY],
    ['a local start', { startTime: '2026-03-04T09:00' }, TODAY],
    ['a bare time as no day', { startTime: '9:30' }, ''],
  ])('takes %s', (_name, event, key) => expect(eventDateKey(event)).toBe(key));

  it('reads a bare "H:MM" start as a time and the local time of a zoned one', () => {
    expect(eventRow({ startTime: '9:30', date: TODAY }).time).toBe('09:30');
    expect(eventRow({ startTime: new Date(2026, 2, 4, 14, 5).toISOString() }).time).toBe('14:05');
    expect(eventRow({ startTime: '2026-03-04T09:00', isAllDay: true }).time).toBeNull();
  });

  it.each([
    [at(8, 59), false],
    [at(9, 0, 30), false],
    [at(9, 0, 59), false],
    [at(9, 1), true],
  ])('a 09:00 event at %s is past: %s', (now, past) => {
    expect(isEventPast({ dateKey: TODAY, time: '09:00' }, now)).toBe(past);
  });

  it('keeps an all-day event of today until midnight, and drops yesterday', () => {
    expect(isEventPast({ dateKey: TODAY, time: null }, at(23, 59, 59))).toBe(false);
    expect(isEventPast({ dateKey: '2026-03-03', time: null }, at(0, 1))).toBe(true);
  });

  it('lists today and what is coming, by day and time', () => {
    const events = [
      { id: 'b', title: 'Late', startTime: '2026-03-04T15:00' },
      { id: 'a', title: 'Early', startTime: '2026-03-04T09:00' },
      { id: 'c', title: 'Tomorrow', startTime: '2026-03-05', isAllDay: true },
      { id: 'd', title: 'Undated' },
    ];
    expect(todaysRows(events, at(10)).map((r) => r.id)).toEqual(['d', 'a', 'b']);
    expect(upcomingRows(events, at(10)).map((r) => r.id)).toEqual(['b', 'c']);
  });

  it.each([
    [{ dateKey: TODAY, time: '14:30', isAllDay: false }, 'Today, 2:30 pm', null],
    [{ dateKey: '2026-03-05', time: null, isAllDay: true }, 'Tomorrow, All Day', null],
    [{ dateKey: '2026-03-09', time: '10:00', isAllDay: false }, '10:00 AM', 'date'],
    [{ dateKey: '2026-03-09', time: null, isAllDay: false }, 'All Day', 'date'],
  ])('labels %j as %s', (row, label, date) => {
    const line = eventTimeLine(row, at(8));
    expect(line.label).toBe(label);
    expect(line.date === null).toBe(date === null);
  });

  it('stores a new event at the day and the 24-hour time', () => {
    expect(newEventStart(TODAY, '2:30 pm')).toEqual({ startTime: `${TODAY}T14:30`, isAllDay: false });
    expect(newEventStart(TODAY, ' ')).toEqual({ startTime: TODAY, isAllDay: true });
    expect(newEventStart(TODAY, 'soon')).toEqual({ startTime: `${TODAY}T09:00`, isAllDay: false });
  });
});

describe('the month grid', () => {
  it.each([
    ['a 31-day month from a Saturday', 2026, 7, 42, '2026-07-26'],
    ['a 28-day February from a Sunday', 2026, 1, 35, '2026-02-01'],
  ])('%s has %d cells', (_name, year, month, count, first) => {
    const cells = monthGrid(year, month);
    expect(cells).toHaveLength(count);
    expect(cells[0].key).toBe(first);
  });
});

describe('the scoped tasks', () => {
  const now = at(12);
  it('shows 20 of 30 open tasks in the workspace, urgent first', () => {
    const tasks = Array.from({ length: 30 }, (_, i) => ({
      id: `t${i}`,
      title: `Task ${String(i).padStart(2, '0')}`,
      status: 'todo',
      priority: i % 10 === 9 ? 'urgent' : 'low',
    }));
    const shown = shownTaskRows(tasks.map((t) => taskRow(t, now)), 'all', true);
    expect(shown).toHaveLength(20);
    expect(shown.slice(0, 3).map((r) => r.priority)).toEqual(['urgent', 'urgent', 'urgent']);
    expect(shownTaskRows(tasks.map((t) => taskRow(t, now)), 'all', false)).toHaveLength(30);
  });

  it('orders open before done, then by due moment, dated before undated', () => {
    const rows = [
      { id: 'done', title: 'A', status: 'Completed', priority: 'urgent' },
      { id: 'undated', title: 'B', status: 'todo' },
      { id: 'later', title: 'C', status: 'todo', dueDate: '2026-03-06' },
      { id: 'sooner', title: 'D', status: 'todo', dueDate: '2026-03-05T08:00' },
    ].map((t) => taskRow(t, now));
    expect(shownTaskRows(rows, 'all', false).map((r) => r.id)).toEqual(['sooner', 'later', 'undated', 'done']);
    expect(shownTaskRows(rows, 'completed', false).map((r) => r.id)).toEqual(['done']);
  });

  it('is overdue after its time, or after the last moment of its day, and never when done', () => {
    expect(taskRow({ dueDate: TODAY }, at(23, 59)).isOverdue).toBe(false);
    expect(taskRow({ dueDate: `${TODAY}T11:00` }, now).isOverdue).toBe(true);
    expect(taskRow({ dueDate: '2026-03-01', status: 'done' }, now).isOverdue).toBe(false);
    expect(toLocalDateKey(now)).toBe(TODAY);
  });
});
