import { describe, expect, it } from 'vitest';
import { parseQuickAddDate } from './quick-add';

const at = (y: number, m: number, d: number, h = 0, mi = 0, s = 0) => new Date(y, m - 1, d, h, mi, s);
const iso = (y: number, m: number, d: number, h = 0, mi = 0) => at(y, m, d, h, mi).toISOString();

// 13 March 2024 is a Wednesday.
const wednesday10 = at(2024, 3, 13, 10);
const friday10 = at(2024, 3, 15, 10);
const saturday10 = at(2024, 3, 16, 10);

describe('quick-add dates', () => {
  it.each([
    ['9am', wednesday10, iso(2024, 3, 14, 9)],
    ['today 9am', wednesday10, iso(2024, 3, 13, 9)],
    ['3pm', wednesday10, iso(2024, 3, 13, 15)],
    ['at 14', wednesday10, iso(2024, 3, 13, 14)],
    ['@ 7:15', wednesday10, iso(2024, 3, 14, 7, 15)],
    ['tonight', wednesday10, iso(2024, 3, 13, 20)],
    ['midnight', wednesday10, iso(2024, 3, 13, 23, 59)],
    ['eod', wednesday10, iso(2024, 3, 13, 17)],
    ['close of business', wednesday10, iso(2024, 3, 13, 17)],
    ['morning', wednesday10, iso(2024, 3, 14, 9)],
    ['tomorrow', wednesday10, iso(2024, 3, 14, 17)],
    ['tomorrow at noon', wednesday10, iso(2024, 3, 14, 12)],
    ['tmrw 8:30pm', wednesday10, iso(2024, 3, 14, 20, 30)],
    ['yesterday', wednesday10, iso(2024, 3, 12, 17)],
    ['fri arvo', wednesday10, iso(2024, 3, 15, 14)],
    ['friday', friday10, iso(2024, 3, 22, 17)],
    ['next friday', wednesday10, iso(2024, 3, 15, 17)],
    ['next fri', friday10, iso(2024, 3, 22, 17)],
    ['coming monday evening', wednesday10, iso(2024, 3, 18, 18)],
    ['this wed', wednesday10, iso(2024, 3, 20, 17)],
    ['weekend', wednesday10, iso(2024, 3, 16, 17)],
    ['this weekend', saturday10, iso(2024, 3, 23, 17)],
    ['in 3 days', wednesday10, iso(2024, 3, 16, 17)],
    ['in 2 weeks', wednesday10, iso(2024, 3, 27, 17)],
    ['next week', wednesday10, iso(2024, 3, 20, 17)],
    ['3/14', wednesday10, iso(2024, 3, 14, 17)],
    ['3/4', wednesday10, iso(2024, 4, 3, 17)],
    ['12/25/24', wednesday10, iso(2024, 12, 25, 17)],
    ['25-12-2025', wednesday10, iso(2025, 12, 25, 17)],
    ['2024-7-4', wednesday10, iso(2024, 7, 4, 17)],
    ['march 20', wednesday10, iso(2024, 3, 20, 17)],
    ['3rd april 2025 6pm', wednesday10, iso(2025, 4, 3, 18)],
    ['Apr 1st', wednesday10, iso(2024, 4, 1, 17)],
    ['jan 3', at(2024, 3, 15, 10), iso(2025, 1, 3, 17)],
    ['jan 3', at(2024, 1, 20, 10), iso(2024, 1, 3, 17)],
    ['blah blah', wednesday10, iso(2024, 3, 14, 17)],
    ['25:00', wednesday10, iso(2024, 3, 13, 17)],
  ])('%j at %s', (text, now, expected) => {
    expect(parseQuickAddDate(text, now)).toBe(expected);
  });

  it('reads durations from now with the seconds dropped', () => {
    expect(parseQuickAddDate('in 90 min', at(2024, 3, 13, 10, 0, 30))).toBe(iso(2024, 3, 13, 11, 30));
    expect(parseQuickAddDate('in 2 hrs', at(2024, 3, 13, 23, 10, 5))).toBe(iso(2024, 3, 14, 1, 10));
  });

  it('takes a full ISO date-time as it is', () => {
    expect(parseQuickAddDate('2024-05-01T10:00:00Z', wednesday10)).toBe('2024-05-01T10:00:00.000Z');
    expect(parseQuickAddDate('2024-05-01T10:00', wednesday10)).toBe(iso(2024, 5, 1, 10));
  });

  it.each([
    ['task', at(2024, 3, 13, 8), iso(2024, 3, 13, 17)],
    ['task', at(2024, 3, 13, 17, 30), iso(2024, 3, 14, 17)],
    ['event', at(2024, 3, 13, 8), iso(2024, 3, 13, 9)],
    ['event', at(2024, 3, 13, 9, 30), iso(2024, 3, 14, 9)],
  ])('an empty text for a %s at %s', (kind, now, expected) => {
    expect(parseQuickAddDate('', now, kind)).toBe(expected);
    expect(parseQuickAddDate('   ', now, kind)).toBe(expected);
  });
});
