import { describe, expect, it } from 'vitest';
import { entityAttrs } from '../schema/entity-planner.fake';
import { cardStatus, committedAttrs, formDates } from './entity-dates';

const zone = process.env.TZ as 'Pacific/Kiritimati' | 'America/Adak';

const entity = entityAttrs;

const local = (y: number, m: number, d: number, h = 0, min = 0) => new Date(y, m - 1, d, h, min);

describe('an entity card', () => {
  it.each([
    // 15:00 UTC is 05:00 the next day in Kiritimati and 06:00 the same day in Adak (summer time)
    ['2024-04-02T15:00:00.000Z', { 'Pacific/Kiritimati': ['2024-04-03', '05:00'], 'America/Adak': ['2024-04-02', '06:00'] }[zone]],
    ['2024-04-02', ['2024-04-02', '']],
    ['2024-04-02T17:30', ['2024-04-02', '17:30']],
  ])('shows the stored date %j as day and time %j', (date, [day, time]) => {
    expect(formDates(date)).toMatchObject({ dayText: day, timeText: time });
  });

  it.each([
    ['a bare date of yesterday', { date: '2024-04-01' }, local(2024, 4, 2, 8), 'overdue'],
    ['a bare date of today, late in the day', { date: '2024-04-02' }, local(2024, 4, 2, 23, 30), 'due-soon'],
    ['a bare date of today, early', { date: '2024-04-02' }, local(2024, 4, 2, 8), 'active'],
    ['a timed date half an hour ahead', { date: local(2024, 4, 2, 9).toISOString() }, local(2024, 4, 2, 8, 30), 'due-soon'],
    ['a timed date a minute ago', { date: local(2024, 4, 2, 9).toISOString() }, local(2024, 4, 2, 9, 1), 'overdue'],
    ['a done task', { date: '2024-04-01', completed: true }, local(2024, 4, 2, 8), 'done'],
    ['an event', { entityType: 'event' as const, date: '2024-04-01' }, local(2024, 4, 2, 8), 'event'],
  ])('%s: its edge is %s', (_name, fields, now, status) => {
    expect(cardStatus(entity(fields), now)).toBe(status);
  });

  it('a card committed with a day and a time stores that local moment', () => {
    const next = committedAttrs(entity(), { entityType: 'task', title: ' Plan ', date: '2024-04-02', time: '09:15', description: ' Notes ', dateEdited: true }, true);
    expect(new Date(next.date).getTime()).toBe(local(2024, 4, 2, 9, 15).getTime());
    expect([next.title, next.description]).toEqual(['Plan', 'Notes']);
  });
});

describe('a pill', () => {
  it('an event committed with an empty date gets the next 09:00', () => {
    const now = local(2024, 4, 2, 10);
    const next = committedAttrs(entity({ entityType: 'event' }), { entityType: 'event', title: 'Call', date: '', time: '', description: '', dateEdited: false }, false, now);
    expect(new Date(next.date).getTime()).toBe(local(2024, 4, 3, 9).getTime());
  });

  it('a task whose date field was left alone keeps its stored date', () => {
    const next = committedAttrs(entity({ date: '2024-04-02T15:00:00.000Z' }), { entityType: 'task', title: 'Plan', date: 'Today', time: '', description: '', dateEdited: false }, false);
    expect(next.date).toBe('2024-04-02T15:00:00.000Z');
  });

  it('an untitled task gets the default title', () => {
    expect(committedAttrs(entity(), { entityType: 'task', title: '  ', date: '', time: '', description: '', dateEdited: false }, false).title).toBe('Untitled Task');
  });
});

describe('a card committed as it was opened', () => {
  it.each([
    ['an instant without milliseconds', '2024-04-02T15:00:00Z'],
    ['an instant with seconds, which the form does not show', '2024-04-02T15:00:30.000Z'],
    ['an instant with an offset', '2024-04-02T15:00:00+02:00'],
    ['a local date and time', '2024-04-02T17:30'],
    ['a bare date', '2024-04-02'],
  ])('keeps %s as stored', (_name, date) => {
    const before = entity({ date });
    const { dayText, timeText } = formDates(date);
    const next = committedAttrs(before, { entityType: 'task', title: 'Plan', date: dayText, time: timeText, description: '', dateEdited: true }, true);
    expect(next.date).toBe(date);
  });

  it('a changed time is a new moment', () => {
    const before = entity({ date: '2024-04-02T15:00:00Z' });
    const { dayText } = formDates(before.date);
    const next = committedAttrs(before, { entityType: 'task', title: 'Plan', date: dayText, time: '10:45', description: '', dateEdited: true }, true);
    expect(new Date(next.date).getTime()).toBe(new Date(`${dayText}T10:45`).getTime());
  });
});
