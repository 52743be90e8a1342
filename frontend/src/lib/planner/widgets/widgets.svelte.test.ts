// The panel's planner widgets mounted against the fake bridge: a refused change is taken back
// and logged, a stored one reaches the store.
import { describe, expect, it } from 'vitest';
import { flushSync, tick } from 'svelte';
import { mountedOnBody, settle } from '../mounted-testing';
import { workspace } from '$lib/workspace';
import { fakeWorkspace } from '$lib/workspace/store-fixture';
import ScopedTasksWidget from './ScopedTasksWidget.svelte';
import TodayEventsWidget from './TodayEventsWidget.svelte';

const body = mountedOnBody();

const today = () => {
  const d = new Date();
  return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
};

const TASKS = [
  { id: 'a', title: 'Pay rent', status: 'To Do', dueDate: '2020-01-01' },
  { id: 'b', title: 'Call the bank', status: 'To Do' },
];

describe('the scoped tasks widget', () => {
  it.each([
    ['a refused tick', { update_scoped_task: () => { throw 'locked'; } }, 'Failed to update task status:', 'false', 'To Do'],
    ['a stored tick', { update_scoped_task: () => null }, null, 'false', 'Done'],
  ])('%s', async (_name, commands, log, overdue, status) => {
    fakeWorkspace({ commands: { get_scoped_tasks: () => TASKS, ...commands } });
    body.show(ScopedTasksWidget);
    await settle();
    const row = () => document.querySelector('[data-task-row="a"]') as HTMLElement;
    expect(row().dataset.overdue).toBe('true');
    (row().querySelector('button[title="Mark complete"]') as HTMLButtonElement).click();
    flushSync();
    // shown at once: no longer overdue
    expect(row().dataset.overdue).toBe(overdue);
    await settle();
    expect(workspace.planner.scopedTasks.find((t) => t.id === 'a')?.status).toBe(status);
    if (log) {
      expect(body.errors).toHaveBeenCalledWith(log, expect.any(Error));
      expect(row().dataset.overdue).toBe('true');
    }
  });

  it('brings a task back when its delete is refused', async () => {
    fakeWorkspace({ commands: { get_scoped_tasks: () => TASKS, delete_scoped_task: () => { throw 'locked'; } } });
    body.show(ScopedTasksWidget);
    await settle();
    (document.querySelector('[data-task-row="b"] button[title="Delete Task"]') as HTMLButtonElement).click();
    flushSync();
    expect(document.querySelector('[data-task-row="b"]')).toBeNull();
    await settle();
    expect(document.querySelector('[data-task-row="b"]')).not.toBeNull();
    expect(body.errors).toHaveBeenCalledWith('Failed to delete task:', expect.any(Error));
  });
});

describe("what's on today", () => {
  it('brings an event back when its delete is refused', async () => {
    fakeWorkspace({ commands: { delete_scoped_event: () => { throw 'locked'; } } });
    workspace.planner.scopedEvents = [{ id: 'ev', title: 'standup', startTime: `${today()}T09:00` }];
    workspace.planner.isScopedDataLoaded = true;
    body.show(TodayEventsWidget);
    await settle();
    expect(document.querySelector('[data-event-row="ev"]')?.textContent).toContain('Standup');
    (document.querySelector('[data-event-row="ev"] button[title="Delete event"]') as HTMLButtonElement).click();
    flushSync();
    expect(document.querySelector('[data-event-row="ev"]')).toBeNull();
    await settle();
    expect(document.querySelector('[data-event-row="ev"]')).not.toBeNull();
    expect(body.errors).toHaveBeenCalledWith('Failed to delete event:', expect.any(Error));
  });
});

describe('the scoped data for the event widgets', () => {
  it('joins a load under way and starts none once the data is loaded', async () => {
    const fake = fakeWorkspace({});
    const loads = () => fake.commands().filter((name) => name === 'get_scoped_tasks').length;
    workspace.planner.isScopedDataLoaded = false;
    const loading = workspace.planner.loadScopedData();
    body.show(TodayEventsWidget);
    await loading;
    await settle();
    expect(loads()).toBe(1);
    expect(workspace.planner.isScopedDataLoaded).toBe(true);
    body.show(TodayEventsWidget);
    await settle();
    expect(loads()).toBe(1);
  });
});
