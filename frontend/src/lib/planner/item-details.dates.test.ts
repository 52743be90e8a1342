import { describe, expect, it } from 'vitest';
import { emptyEventFields, emptyTaskFields, eventFieldsFrom, eventSaveRecord, taskFieldsFrom, taskSaveRecord } from './item-details';

const zone = process.env.TZ as 'Pacific/Kiritimati' | 'America/Adak';

describe('the task dialog', () => {
  it.each([
    // 15:00 UTC is 05:00 the next day in Kiritimati and 05:00 the same day in Adak (summer time).
    ['2024-04-02T15:00:00Z', { 'Pacific/Kiritimati': ['2024-04-03', '05:00'], 'America/Adak': ['2024-04-02', '06:00'] }[zone]],
    ['2024-04-02T25:99', ['2024-04-02', '25:99']],
    ['2024-04-02', ['2024-04-02', '']],
    [null, ['', '']],
  ])('shows the due value %j as day and time %j', (dueDate, [date, time]) => {
    expect(taskFieldsFrom({ id: 't', dueDate })).toMatchObject({ date, time });
  });

  it.each([
    ['an emptied description and no priority are sent, not left out', { description: '', priority: 'None' }, false, { description: '', priority: 'None' }],
    ['a day and a 12-hour time', { date: '2024-04-02', time: '5:30 pm' }, false, { dueDate: '2024-04-02T17:30:00' }],
    ['a day alone', { date: '2024-04-02' }, false, { dueDate: '2024-04-02' }],
    ['no day sends no due value', {}, false, {}],
    ['"Clear Date" sends an empty one', { date: '' }, true, { dueDate: '' }],
  ])('%s', (_case, fields, cleared, sent) => {
    const record = taskSaveRecord({ ...emptyTaskFields(), id: 't', title: ' Plan ', ...fields }, ['tag_a'], cleared);
    expect(record).toMatchObject({ id: 't', title: 'Plan', tags: ['tag_a'], ...sent });
    if (!('dueDate' in sent)) expect('dueDate' in record).toBe(false);
  });
});

describe('the event dialog', () => {
  it('opens a start time without a day on that day', () => {
    const fields = eventFieldsFrom({ id: 'e', startTime: '2024-05-10T14:30:00', endTime: '2024-05-10T16:00:00' });
    expect([fields.date, fields.start, fields.end, fields.calendarId]).toEqual(['2024-05-10', '14:30', '16:00', 'default']);
  });

  it.each([
    ['all day', { allDay: true }, { startTime: '2024-05-10', endTime: '2024-05-10', isAllDay: true }],
    ['timed', { start: '14:30', end: '13:00' }, { startTime: '2024-05-10T14:30:00', endTime: '2024-05-10T13:00:00' }],
    ['a day before', { notifications: true, leadTime: 1440 }, { notifications: true, notificationLeadTime: 1440 }],
    ['no notification', { notifications: false, leadTime: 30 }, { notifications: false, notificationLeadTime: null }],
    ['fortnightly', { recurrence: 'fortnightly' }, { recurring: true, recurringFrequency: 'fortnightly' }],
    ['emptied notes and location', { notes: '  ', location: '' }, { notes: '', location: '' }],
  ])('saves %s', (_case, fields, sent) => {
    expect(eventSaveRecord({ ...emptyEventFields('2024-05-10'), id: 'e', title: 'Sync', ...fields })).toMatchObject(sent);
  });
});
