import { describe, expect, it } from 'vitest';
import { columnOf, createPresets, dropChange, groupTasks, newTaskHandOver, sortTasks, type Grouping } from './tracker-groups';

// Wednesday 13 March 2024, 10:00 local time.
const now = new Date(2024, 2, 13, 10, 0, 0);
const zone = process.env.TZ as 'Pacific/Kiritimati' | 'America/Adak';

describe('the column of a task', () => {
  it.each<[string, Record<string, unknown>, Grouping, string | null]>([
    ['status as stored', { status: 'In Progress' }, 'status', 'In Progress'],
    ['status in another case', { status: 'done' }, 'status', 'Done'],
    ['no status, a new task', {}, 'status', 'To Do'],
    ['status "none"', { status: 'none' }, 'status', 'None'],
    ['a status of no column', { status: 'todo' }, 'status', null],
    ['priority', { priority: 'High' }, 'priority', 'high'],
    ['no priority', { priority: null }, 'priority', 'none'],
    ['no due date', {}, 'due_date', 'nodate'],
    ['due yesterday', { dueDate: '2024-03-12' }, 'due_date', 'overdue'],
    ['done, due yesterday', { dueDate: '2024-03-12', status: 'Done' }, 'due_date', null],
    ['due today, an hour ago', { dueDate: '2024-03-13T09:00' }, 'due_date', 'today'],
    ['due tomorrow', { dueDate: '2024-03-14' }, 'due_date', 'tomorrow'],
    ['due in seven days', { dueDate: '2024-03-20' }, 'due_date', 'next7days'],
    ['due in eight days', { dueDate: '2024-03-21' }, 'due_date', 'later'],
    // 23:00 UTC on the 13th is the 14th east of UTC and the 13th west of it.
    ['an instant, by its local day', { dueDate: '2024-03-13T23:00:00Z' }, 'due_date', zone === 'Pacific/Kiritimati' ? 'tomorrow' : 'today'],
  ])('%s', (_case, task, grouping, column) => {
    expect(columnOf(task, grouping, now)).toBe(column);
  });

  it('counts a task in one column of each grouping', () => {
    const tasks = [{ id: 'a', status: 'Done', priority: 'low', dueDate: '2024-03-14' }];
    expect(groupTasks(tasks, 'priority', now).map((g) => g.tasks.length)).toEqual([0, 0, 0, 1, 0]);
    expect(groupTasks(tasks, 'due_date', now).map((g) => g.title)).toEqual([
      'Overdue', 'Today', 'Tomorrow', 'Next 7 Days', 'Later', 'No Due Date',
    ]);
  });
});

describe('a drop on a column', () => {
  const bare = { id: 't', dueDate: '2024-03-01' };
  const timed = { id: 't', dueDate: '2024-03-01T17:30:00' };
  it.each<[string, Record<string, unknown>, Grouping, string, Record<string, unknown> | null]>([
    ['status', bare, 'status', 'Done', { id: 't', status: 'Done' }],
    ['priority', bare, 'priority', 'urgent', { id: 't', priority: 'urgent' }],
    ['Today, a bare date', bare, 'due_date', 'today', { id: 't', dueDate: '2024-03-13' }],
    ['Tomorrow, keeping the time of day', timed, 'due_date', 'tomorrow', { id: 't', dueDate: '2024-03-14T17:30:00' }],
    ['Next 7 Days', bare, 'due_date', 'next7days', { id: 't', dueDate: '2024-03-20' }],
    ['No Due Date', timed, 'due_date', 'nodate', { id: 't', dueDate: null, clearDueDate: true, clearDeadline: true }],
    ['Overdue takes none', timed, 'due_date', 'overdue', null],
    ['Later takes none', bare, 'due_date', 'later', null],
  ])('%s', (_case, task, grouping, column, change) => {
    expect(dropChange(task, grouping, column, now)).toEqual(change);
  });

  it('keeps a moved instant at its local time of day', () => {
    const change = dropChange({ id: 't', dueDate: '2024-03-01T23:00:00Z' }, 'due_date', 'today', now);
    const local = new Date(Date.UTC(2024, 2, 1, 23));
    expect(change?.dueDate).toBe(`2024-03-13T${String(local.getHours()).padStart(2, '0')}:00:00`);
  });
});

describe('the create dialog', () => {
  it.each<[Grouping, string, Record<string, unknown>]>([
    ['status', 'In Progress', { status: 'In Progress', priority: 'none', dueDate: '' }],
    ['status', 'None', { status: 'To Do' }],
    ['priority', 'high', { priority: 'high' }],
    ['due_date', 'tomorrow', { dueDate: '2024-03-14' }],
    ['due_date', 'later', { dueDate: '' }],
    ['due_date', 'overdue', { dueDate: '' }],
  ])('opened on %s column %s', (grouping, column, presets) => {
    expect(createPresets(grouping, column, '#Work', now)).toMatchObject({ ...presets, tags: ['Work'] });
  });

  it.each([
    ['2024-06-01', { dueDate: new Date(2024, 5, 1, 9, 0).toISOString() }],
    ['', {}],
  ])('hands over the day %j as 09:00 local in UTC', (day, due) => {
    const handed = newTaskHandOver({ title: '  Plan  ', status: 'To Do', priority: 'none', dueDate: day, tags: ['a'] });
    expect(handed).toEqual({ title: 'Plan', status: 'To Do', priority: 'none', tags: ['a'], ...due });
    // Kiritimati is 14 hours ahead of UTC; Adak keeps summer time in June, 9 hours behind.
    if (day) expect(handed.dueDate).toBe({ 'Pacific/Kiritimati': '2024-05-31T19:00:00.000Z', 'America/Adak': '2024-06-01T18:00:00.000Z' }[zone]);
  });
});

describe('the order in a column', () => {
  const tasks = [
    { title: 'b', createdAt: '2024-01-02', deadline: '2024-05-01' },
    { title: 'a', createdAt: '2024-01-03', updatedAt: '2024-01-01' },
    { title: 'c', createdAt: '2024-01-01', dueDate: '2024-04-01' },
  ];
  it.each([
    ['created', ['a', 'b', 'c']],
    ['edited', ['b', 'a', 'c']],
    ['alphabetical', ['a', 'b', 'c']],
    ['deadline', ['c', 'b', 'a']],
  ] as const)('%s', (sort, titles) => {
    expect(sortTasks(tasks, sort).map((t) => t.title)).toEqual(titles);
  });
});
