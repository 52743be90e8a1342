// @vitest-environment jsdom
import { Editor } from '@tiptap/core';
import { afterAll, afterEach, describe, expect, test } from 'vitest';
import { entityMarkdownHtml, type EntityAttrs } from '../format/entity-elements';
import { NOTE_PARSE_OPTIONS } from '../format/note-markdown';
import { noteEditorExtensions } from '../extensions/editor-extensions';
import { entityAttrs, recordingHost } from './entity-planner.fake';
import { materializeEntityShells, syncEntity } from './entity-planner';

const zone = process.env.TZ as 'Pacific/Kiritimati' | 'America/Adak';

const local = (y: number, m: number, d: number, h = 0, min = 0) => new Date(y, m - 1, d, h, min);
const instant = (y: number, m: number, d: number, h = 0, min = 0) => local(y, m, d, h, min).toISOString();

const event = (fields: Partial<EntityAttrs> = {}) => entityAttrs({ id: 'ev_1_abcde', entityType: 'event', title: 'Review', ...fields });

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

describe('a materialised event', () => {
  const editors: Editor[] = [];
  afterEach(() => {
    for (const e of editors.splice(0)) e.destroy();
  });
  // a destroyed view reads its selection once more 20 ms later
  afterAll(() => new Promise((resolve) => setTimeout(resolve, 30)));

  test.each<[string, string, Record<string, unknown>]>([
    [
      // 15:00 UTC is 05:00 the next day in Kiritimati and 06:00 the same day in Adak (summer time)
      'at an instant starts on its local day and clock',
      '2024-04-02T15:00:00.000Z',
      {
        'Pacific/Kiritimati': { date: '2024-04-03', startTime: '05:00', endTime: '06:00', isAllDay: false },
        'America/Adak': { date: '2024-04-02', startTime: '06:00', endTime: '07:00', isAllDay: false },
      }[zone],
    ],
    ['at 23:30 ends at 00:30 on the next day', '2024-04-02T23:30', { date: '2024-04-02', startTime: '23:30', endTime: '00:30', endDate: '2024-04-03', isAllDay: false }],
    [
      // Adak moves its clocks from 02:00 to 03:00 that night
      'at 01:30 on the night the clocks move ends an hour later in time',
      '2024-03-10T01:30',
      {
        'Pacific/Kiritimati': { date: '2024-03-10', startTime: '01:30', endTime: '02:30', isAllDay: false },
        'America/Adak': { date: '2024-03-10', startTime: '01:30', endTime: '03:30', isAllDay: false },
      }[zone],
    ],
    ['on a bare day is all day from 09:00', '2024-04-02', { date: '2024-04-02', startTime: '09:00', endTime: '10:00', isAllDay: true }],
  ])('%s', async (_name, date, sent) => {
    const { host, calls } = recordingHost();
    const editor = new Editor({ extensions: noteEditorExtensions({ planner: host }), parseOptions: NOTE_PARSE_OPTIONS });
    editors.push(editor);
    const shell = event({ id: 'draft_ev_1', date, isForwardShell: true });
    editor.commands.setNoteText(`Meet ${entityMarkdownHtml(shell, false)} soon`, { emitUpdate: false });
    expect(await materializeEntityShells(editor, 'inbox/Plan.md', host)).toBe(1);
    expect(calls).toEqual([['createScopedEvent', { title: 'Review', ...sent, nodeId: 'inbox/Plan.md', pageId: 'inbox/Plan.md' }]]);
  });
});
