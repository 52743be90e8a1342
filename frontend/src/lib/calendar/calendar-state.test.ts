import { describe, expect, it } from 'vitest';
import { quietStoreTests, runningStore } from '$lib/workspace/store-fixture';
import { CalendarState } from './calendar-state.svelte';
import { deleteCalendar, setCalendarVisible } from './calendar-list';

quietStoreTests();

const EVENTS = [
  { id: 'ev1', title: 'Standup', startTime: '2024-05-10T09:00', calendarId: 'work' },
  { id: 'ev2', title: 'Dentist', startTime: '2024-05-11T14:00' },
];
const TASKS = [
  { id: 't1', title: 'Report', dueDate: '2024-05-10', status: 'To Do' },
  { id: 't2', title: 'Undated', status: 'To Do' },
];
const CALENDARS = [
  { id: 'default', name: 'Personal', color: '#7A2048' },
  { id: 'work', name: 'Work', color: '#2A4974', isVisible: true },
];
const fail = () => {
  throw 'database is locked';
};

async function calendar(commands: Record<string, (args: Record<string, unknown>) => unknown> = {}) {
  const running = await runningStore({
    commands: {
      get_scoped_events: () => structuredClone(EVENTS),
      get_scoped_tasks: () => structuredClone(TASKS),
      get_calendars: () => structuredClone(CALENDARS),
      ...commands,
    },
  });
  await running.store.planner.loadCalendars();
  const state = new CalendarState(running.store);
  await state.load();
  return { ...running, state };
}

const ids = (state: CalendarState) => state.items.map((i) => i.id).sort();

describe('the Calendar', () => {
  it('shows events and dated tasks, and hides a calendar switched off until it is on again', async () => {
    const { state, store, argsOf } = await calendar({ update_calendar: ({ calendar }) => calendar });
    expect(ids(state)).toEqual(['ev1', 'ev2', 't1']);
    expect(await setCalendarVisible(store.planner, 'work', false)).toBe(true);
    expect(ids(state)).toEqual(['ev2', 't1']);
    await setCalendarVisible(store.planner, 'work', true);
    expect(ids(state)).toEqual(['ev1', 'ev2', 't1']);
    expect(argsOf('update_calendar')).toEqual([{ calendar: { id: 'work', isVisible: false } }, { calendar: { id: 'work', isVisible: true } }]);
    state.showDeadlines = false;
    expect(ids(state)).toEqual(['ev1', 'ev2']);
  });

  it('shows a calendar again when hiding it was refused, and never deletes the default one', async () => {
    const { state, store, commands } = await calendar({ update_calendar: fail });
    expect(await setCalendarVisible(store.planner, 'work', false)).toBe(false);
    expect(ids(state)).toEqual(['ev1', 'ev2', 't1']);
    expect(await deleteCalendar(store.planner, 'default')).toBe(false);
    expect(commands()).not.toContain('delete_calendar');
  });

  it('puts a task back when its toggle is refused', async () => {
    const { state } = await calendar({ update_scoped_task: fail });
    expect(await state.toggleTask('t1')).toBe(false);
    expect([state.tasks[0].status, state.failure]).toEqual(['To Do', 'The task could not be updated.']);
  });

  it.each([
    [{ time: '', isAllDay: false }, { startTime: '2024-05-12', isAllDay: false }],
    [{ time: '2:30 PM', isAllDay: false }, { startTime: '2024-05-12T14:30', isAllDay: false }],
    [{ time: '2:30 PM', isAllDay: true }, { startTime: '2024-05-12', isAllDay: true }],
  ])('creates an event with %j as %j', async (fields, sent) => {
    const { state, argsOf } = await calendar({ create_scoped_event: ({ event }) => ({ id: 'ev9', ...(event as object) }) });
    expect(await state.createEvent({ title: ' Lunch ', date: '2024-05-12', calendarId: 'work', ...fields })).toBe(true);
    expect(argsOf('create_scoped_event')).toEqual([{ event: { title: 'Lunch', date: '2024-05-12', calendarId: 'work', ...sent } }]);
    expect(ids(state)).toContain('ev9');
  });
});
