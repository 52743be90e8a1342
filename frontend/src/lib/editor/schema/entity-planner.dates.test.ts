// @vitest-environment jsdom
import { describe, expect, test } from 'vitest';
import type { EntityAttrs } from '../format/entity-elements';
import { recordingHost } from './entity-planner.fake';
import { syncEntity } from './entity-planner';

const local = (y: number, m: number, d: number, h = 0, min = 0) => new Date(y, m - 1, d, h, min);
const instant = (y: number, m: number, d: number, h = 0, min = 0) => local(y, m, d, h, min).toISOString();

const event = (fields: Partial<EntityAttrs> = {}): EntityAttrs => ({
  id: 'ev_1_abcde',
  entityType: 'event',
  title: 'Review',
  date: '',
  completed: false,
  priority: 'none',
  originalText: '',
  isForwardShell: false,
  ...fields,
});

describe('an event whose date is changed', () => {
  test.each<[string, Record<string, unknown>, string, Record<string, unknown>]>([
    [
      'an hour and a half past midnight stays an hour and a half',
      { startTime: instant(2024, 4, 2, 23, 30), endTime: instant(2024, 4, 3, 1), isAllDay: false },
      instant(2024, 4, 5, 9),
      { date: '2024-04-05', startTime: instant(2024, 4, 5, 9), endTime: instant(2024, 4, 5, 10, 30), isAllDay: false },
    ],
    [
      'stored as local date-times by the details dialog',
      { date: '2024-04-02', startTime: '2024-04-02T09:00:00', endTime: '2024-04-02T11:15:00', isAllDay: false },
      instant(2024, 4, 2, 22),
      { date: '2024-04-02', startTime: instant(2024, 4, 2, 22), endTime: instant(2024, 4, 3, 0, 15), isAllDay: false },
    ],
    [
      'stored as a day and clock times, ending after midnight',
      { date: '2024-04-02', startTime: '23:30', endTime: '00:30', isAllDay: false },
      instant(2024, 4, 3, 8),
      { date: '2024-04-03', startTime: instant(2024, 4, 3, 8), endTime: instant(2024, 4, 3, 9), isAllDay: false },
    ],
    [
      'all day over three days, moved to another day, with its end day',
      { date: '2024-04-02', endDate: '2024-04-04', startTime: '2024-04-02', endTime: '2024-04-04', isAllDay: true },
      '2024-04-10',
      { date: '2024-04-10', endDate: '2024-04-12', startTime: '2024-04-10', endTime: '2024-04-12', isAllDay: true },
    ],
  ])('%s', async (_name, stored, moved, sent) => {
    const { host, calls } = recordingHost({ ev_1_abcde: { id: 'ev_1_abcde', title: 'Review', ...stored } });
    // the card showed the stored start; what it held does not set the length
    await syncEntity(host, event({ date: String(stored.date ?? stored.startTime) }), event({ date: moved }));
    expect(calls).toEqual([['getEventById', 'ev_1_abcde'], ['updateScopedEvent', { id: 'ev_1_abcde', ...sent }]]);
  });
});

describe('a commit whose date names the same moment in another text', () => {
  test.each([
    ['a task due at an instant, now with milliseconds', 'task', '2024-04-02T15:00:00Z', '2024-04-02T15:00:00.000Z'],
    ['a task due at a local time, now as an instant', 'task', '2024-04-02T17:30', instant(2024, 4, 2, 17, 30)],
    ['an event at an offset, now in UTC', 'event', '2024-04-02T15:00:00+02:00', '2024-04-02T13:00:00.000Z'],
  ] as const)('%s sends nothing', async (_name, entityType, stored, committed) => {
    const { host, calls } = recordingHost({ ev_1_abcde: { id: 'ev_1_abcde', title: 'Review' } });
    await syncEntity(host, event({ entityType, date: stored }), event({ entityType, date: committed }));
    expect(calls.filter(([name]) => name.startsWith('update'))).toEqual([]);
  });

  test('a bare day and the same day at midnight differ: the event stops being all day', async () => {
    const { host, calls } = recordingHost({ ev_1_abcde: { id: 'ev_1_abcde', title: 'Review' } });
    await syncEntity(host, event({ date: '2024-04-02' }), event({ date: instant(2024, 4, 2) }));
    expect(calls.at(-1)).toEqual(['updateScopedEvent', expect.objectContaining({ startTime: instant(2024, 4, 2), isAllDay: false })]);
  });
});
