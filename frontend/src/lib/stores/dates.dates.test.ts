import { describe, expect, it } from 'vitest';
import {
  extractTimeOfDay,
  formatShortDate,
  formatTime12h,
  formatTimeCompact,
  hasTimeComponent,
  isDueWithinHour,
  isOverdue,
  parseDateTime,
  relativeDueLabel,
  toDateKey,
  todayTomorrowLabel,
} from './dates';

// Wednesday 13 March 2024, 10:00 local time.
const now = new Date(2024, 2, 13, 10, 0, 0);
const zone = process.env.TZ as 'Pacific/Kiritimati' | 'America/Adak';

describe('the zone under test', () => {
  it('is far from UTC', () => {
    expect({ 'Pacific/Kiritimati': -840, 'America/Adak': 600 }[zone]).toBe(new Date(2024, 0, 1).getTimezoneOffset());
  });
});

describe('reading date texts', () => {
  it.each([
    ['2024-05-01', false],
    [' 2024-05-01 ', false],
    ['2024-05-01T09:30', true],
    ['2024-05-01 9:30', true],
    ['9:30', true],
    ['3pm', true],
    ['2024-05-01T10:00:00Z', true],
    ['', false],
    ['Tomorrow', false],
  ])('hasTimeComponent(%j) is %s', (text, expected) => {
    expect(hasTimeComponent(text)).toBe(expected);
  });

  it.each([
    ['2024-05-01', new Date(2024, 4, 1)],
    ['2024-05-01T09:30', new Date(2024, 4, 1, 9, 30)],
    ['2024-05-01 9:30:15.250', new Date(2024, 4, 1, 9, 30, 15, 250)],
    ['2024-05-01 3pm', new Date(2024, 4, 1, 15, 0)],
    ['2024-05-01 12am', new Date(2024, 4, 1, 0, 0)],
    ['2024-05-01T08:00:00Z', new Date(Date.UTC(2024, 4, 1, 8))],
    ['2024-05-01T10:00:00+02:00', new Date(Date.UTC(2024, 4, 1, 8))],
    ['2024-05-01T10:00:00+0200', new Date(Date.UTC(2024, 4, 1, 8))],
  ])('parseDateTime(%j)', (text, expected) => {
    expect(parseDateTime(text)?.getTime()).toBe(expected.getTime());
  });

  it.each(['', '2024-02-30', 'not a date', '2024-05-01T25:00'])('parseDateTime(%j) is null', (text) => {
    expect(parseDateTime(text)).toBeNull();
  });

  // A zone-suffixed text names an instant: its local date is where that instant falls here,
  // not its first ten characters.
  it.each([
    ['2024-05-01T05:00:00Z', { 'Pacific/Kiritimati': '2024-05-01', 'America/Adak': '2024-04-30' }],
    ['2024-05-01T23:30:00Z', { 'Pacific/Kiritimati': '2024-05-02', 'America/Adak': '2024-05-01' }],
    ['2024-05-01T10:00:00+02:00', { 'Pacific/Kiritimati': '2024-05-01', 'America/Adak': '2024-04-30' }],
    ['2024-05-01T23:00:00-0500', { 'Pacific/Kiritimati': '2024-05-02', 'America/Adak': '2024-05-01' }],
    ['2024-05-01T23:30', { 'Pacific/Kiritimati': '2024-05-01', 'America/Adak': '2024-05-01' }],
    ['2024-05-01', { 'Pacific/Kiritimati': '2024-05-01', 'America/Adak': '2024-05-01' }],
  ])('toDateKey(%j) is the local date', (text, expected) => {
    expect(toDateKey(text)).toBe(expected[zone]);
    expect(formatShortDate(text)).toBe(formatShortDate(expected[zone]));
  });

  it.each([
    ['', '09:00'],
    ['2024-05-01', '09:00'],
    ['3:05 pm', '15:05'],
    ['12am', '00:00'],
    ['2024-05-01T07:45', '07:45'],
    ['2024-05-01 7:45:10.5', '07:45'],
    ['2024-05-01T10:00:00+02:00', { 'Pacific/Kiritimati': '22:00', 'America/Adak': '23:00' }],
    ['2024-05-01T08:00:00Z', { 'Pacific/Kiritimati': '22:00', 'America/Adak': '23:00' }],
    ['whenever', '09:00'],
  ])('extractTimeOfDay(%j)', (text, expected) => {
    expect(extractTimeOfDay(text)).toBe(typeof expected === 'string' ? expected : expected[zone]);
  });
});

describe('formatting', () => {
  it.each([
    ['3:05 pm', '3:05 PM'],
    ['15:00 pm', '3:00 PM'],
    ['12am', '12:00 AM'],
    ['0:15', '12:15 AM'],
    ['2024-05-01T15:30', '3:30 PM'],
    ['2024-05-01', ''],
    ['2024-05-01T08:00:00Z', { 'Pacific/Kiritimati': '10:00 PM', 'America/Adak': '11:00 PM' }],
    ['soon', ''],
  ])('formatTime12h(%j)', (text, expected) => {
    expect(formatTime12h(text)).toBe(typeof expected === 'string' ? expected : expected[zone]);
  });

  it.each([
    ['2024-05-01T15:00:00', '3 pm'],
    ['2024-05-01T15:30:00', '3:30 pm'],
    ['2024-05-01', ''],
  ])('formatTimeCompact(%j) is %j', (text, expected) => {
    expect(formatTimeCompact(text)).toBe(expected);
  });

  it('formats short dates in the locale and returns unreadable texts unchanged', () => {
    expect(formatShortDate('2024-05-01')).toBe(new Date(2024, 4, 1).toLocaleDateString(undefined, { day: '2-digit', month: '2-digit', year: '2-digit' }));
    expect(formatShortDate('someday')).toBe('someday');
    expect(formatShortDate(new Date(Number.NaN))).toBe('');
  });

  it.each([
    ['2024-03-13', '15:00', false, 'Today, 3 pm'],
    ['2024-03-13', '15:00', true, 'Today, All Day'],
    ['2024-03-14', '', false, 'Tomorrow, All Day'],
    ['', '2024-03-14T09:30', false, 'Tomorrow, 9:30 am'],
    ['2024-03-20', '15:00', false, null],
    ['', '', false, null],
  ])('todayTomorrowLabel(%j, %j, %s)', (date, time, allDay, expected) => {
    expect(todayTomorrowLabel(date, time, allDay, now)).toBe(expected);
  });

  it.each([
    ['2024-03-13', {}, 'Today'],
    ['2024-03-13T09:00', {}, 'Overdue today'],
    ['2024-03-13T09:00', { isCompleted: true }, 'Today, 9:00 AM'],
    ['2024-03-13T11:00', {}, 'Today, 11:00 AM'],
    ['2024-03-14T15:30', {}, 'Tomorrow, 3:30 PM'],
    ['2024-03-14T15:30', { withoutTime: true }, 'Tomorrow'],
    ['2024-03-15', {}, 'In 2 days'],
    ['2024-03-12', {}, '1 day overdue'],
    ['2024-03-12', { isCompleted: true }, 'Yesterday'],
    ['2024-03-10', {}, '3 days overdue'],
    ['2024-03-10', { isCompleted: true }, '3 days ago'],
    ['2024-03-20', {}, 'Mar 20'],
    ['2025-01-05T08:00', {}, 'Jan 5, 2025, 8:00 AM'],
    ['later', {}, 'later'],
  ])('relativeDueLabel(%j, %j) is %j', (value, options, expected) => {
    expect(relativeDueLabel(value, options, now)).toBe(expected);
  });

  it.each([
    ['2024-03-12', false, true],
    ['2024-03-13', false, false],
    ['2024-03-13T09:00', false, true],
    ['2024-03-13T09:00', true, false],
    ['2024-03-13T11:00', false, false],
    ['', false, false],
    ['nonsense', false, false],
  ])('isOverdue(%j, completed %s) is %s', (value, completed, expected) => {
    expect(isOverdue(value, completed, now)).toBe(expected);
  });

  it.each([
    ['2024-03-13T10:30', now, true],
    ['2024-03-13T11:30', now, false],
    ['2024-03-13T09:30', now, false],
    ['2024-03-13', new Date(2024, 2, 13, 23, 30), true],
    ['2024-03-13', now, false],
  ])('isDueWithinHour(%j)', (value, at, expected) => {
    expect(isDueWithinHour(value, false, at)).toBe(expected);
  });
});
