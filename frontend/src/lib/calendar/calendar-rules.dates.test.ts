import { describe, expect, it } from 'vitest';
import { toLocalDateKey } from '$lib/stores/dates';
import {
  calendarColorStyle,
  eventItem,
  eventTimeRange,
  headerTitle,
  hourOfValue,
  isAllDayItem,
  monthCells,
  stepDate,
  taskItem,
} from './calendar-rules';

const zone = process.env.TZ as 'Pacific/Kiritimati' | 'America/Adak';

describe('the month grid', () => {
  it.each([
    ['May 2024: 3 days before and 31 days fit 35 cells', new Date(2024, 4, 15), 35, '2024-04-28', '2024-06-01'],
    ['March 2024 needs 36: 42 cells', new Date(2024, 2, 1), 42, '2024-02-25', '2024-04-06'],
    ['February 2026 starts on a Sunday', new Date(2026, 1, 10), 35, '2026-02-01', '2026-03-07'],
  ])('%s', (_case, current, count, first, last) => {
    const cells = monthCells(current);
    expect([cells.length, cells[0].key, cells.at(-1)!.key]).toEqual([count, first, last]);
  });

  it.each([
    ['Previous from 31 May', new Date(2024, 4, 31), 'month', -1, '2024-04-30'],
    ['Next from 31 January', new Date(2024, 0, 31), 'month', 1, '2024-02-29'],
    ['Next week', new Date(2024, 4, 31), 'week', 1, '2024-06-07'],
    ['Previous day', new Date(2024, 2, 1), 'day', -1, '2024-02-29'],
  ] as const)('%s', (_case, current, layout, direction, key) => {
    expect(toLocalDateKey(stepDate(current, layout, direction))).toBe(key);
  });

  it.each([
    ['month', 'May 2024'],
    ['week', 'May 26 - Jun 1, 2024'],
    ['day', 'Fri, May 31, 2024'],
  ] as const)('titles the %s layout', (layout, title) => {
    expect(headerTitle(new Date(2024, 4, 31), layout)).toBe(title);
  });
});

describe('items', () => {
  it('puts a task due at an instant on its local day, at its local hour', () => {
    const item = taskItem({ id: 't', title: 'Late', dueDate: '2024-03-13T23:00:00Z' })!;
    const local = new Date(Date.UTC(2024, 2, 13, 23));
    expect([item.date, hourOfValue(item.time), isAllDayItem(item)]).toEqual([toLocalDateKey(local), local.getHours(), false]);
    expect(item.date).toBe(zone === 'Pacific/Kiritimati' ? '2024-03-14' : '2024-03-13');
  });

  it.each([
    [{ id: 'e', startTime: '2024-05-10T14:30:00' }, '2024-05-10', 'default', false],
    [{ id: 'e', date: '2024-05-11', startTime: '2024-05-10T23:30:00', calendarId: 'work' }, '2024-05-11', 'work', false],
    [{ id: 'e', startTime: '2024-05-03', isAllDay: false }, '2024-05-03', 'default', true],
  ])('an event %j', (event, date, calendarId, allDay) => {
    const item = eventItem(event);
    expect([item.date, item.calendarId, isAllDayItem(item)]).toEqual([date, calendarId, allDay]);
  });

  it('leaves tasks without a due date out', () => {
    expect(taskItem({ id: 't', dueDate: null })).toBeNull();
  });

  it.each([
    ['2024-05-03', null],
    ['2024-05-03T14:30', 14],
    ['9:15 pm', 21],
    ['12 AM', 0],
    ['', null],
  ])('hourOfValue(%j) is %s', (value, hour) => {
    expect(hourOfValue(value)).toBe(hour);
  });

  it.each([
    [['2024-05-03T09:00', '2024-05-03T10:30', false], '9:00 AM – 10:30 AM'],
    [['2024-05-03T09:00', '2024-05-03T09:00', false], '9:00 AM'],
    [['2024-05-03', '', false], 'All day'],
    [['2024-05-03T09:00', '', true], 'All day'],
    [['', '', false], ''],
  ] as const)('eventTimeRange(%j) is %j', ([start, end, allDay], text) => {
    expect(eventTimeRange(start, end, allDay)).toBe(text);
  });
});

describe('calendar colours', () => {
  const calendars = [
    { id: 'default', color: '#7A2048' },
    { id: 'sky', color: '#3366cc' },
    { id: 'bad', color: 'red;background:url(x)' },
  ];
  it.each([
    ['a preset, by its variables', 'default', 'background-color:var(--preset-burgundy-bg);border-color:var(--preset-burgundy-border);color:var(--preset-burgundy-text)'],
    ['a hex colour, tinted', 'sky', 'background-color:rgba(51, 102, 204, 0.16);border-color:rgba(51, 102, 204, 0.4);color:#3366cc'],
    ['an unsafe text, as the default colour', 'bad', 'background-color:var(--preset-burgundy-bg);border-color:var(--preset-burgundy-border);color:var(--preset-burgundy-text)'],
    ['no calendar id, as the default calendar', undefined, 'background-color:var(--preset-burgundy-bg);border-color:var(--preset-burgundy-border);color:var(--preset-burgundy-text)'],
  ])('%s', (_case, id, style) => {
    expect(calendarColorStyle(id, calendars)).toBe(style);
  });
});
