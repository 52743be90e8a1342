import { describe, expect, it } from 'vitest';
import { quietStoreTests, runningStore } from '$lib/workspace/store-fixture';
import type { SidebarScope } from '$lib/scope/scope-record';
import { TrackerState } from './tracker-state.svelte';

const { errors } = quietStoreTests();

const TASKS = [
  { id: 't1', title: 'Write report', status: 'To Do', priority: 'high', dueDate: '2024-01-05', nodeId: 'Work/Plan', tags: ['work'] },
  { id: 't2', title: 'Buy milk', status: 'Done', priority: 'none', nodeId: 'Home/List', tags: [] },
];

async function tracker(commands: Record<string, (args: Record<string, unknown>) => unknown> = {}) {
  const running = await runningStore({ commands: { get_scoped_tasks: () => structuredClone(TASKS), ...commands } });
  const state = new TrackerState(running.store);
  await state.load();
  return { ...running, state };
}

const fail = () => {
  throw 'database is locked';
};

describe('the Tracker', () => {
  it.each([
    ['status', 'Done', { status: 'Done' }],
    ['priority', 'low', { priority: 'low' }],
    ['due_date', 'nodate', { dueDate: null, clearDueDate: true, clearDeadline: true }],
  ] as const)('moves a card by %s and sends only that', async (grouping, column, sent) => {
    const { state, argsOf } = await tracker({ update_scoped_task: () => null });
    state.setGrouping(grouping);
    expect(await state.moveTask('t1', column)).toBe(true);
    expect(argsOf('update_scoped_task')).toEqual([{ task: { id: 't1', ...sent } }]);
    expect(state.groups.find((g) => g.id === column)?.tasks.map((t) => t.id)).toContain('t1');
  });

  it.each(['overdue', 'later'])('sends nothing for a drop on %s', async (column) => {
    const { state, commands } = await tracker();
    state.setGrouping('due_date');
    expect(await state.moveTask('t1', column)).toBe(false);
    expect(commands()).not.toContain('update_scoped_task');
  });

  it.each([
    ['a drop', (s: TrackerState) => s.moveTask('t1', 'Done')],
    ['a toggle', (s: TrackerState) => s.toggleTask('t1')],
    ['a due date', (s: TrackerState) => s.setDueDate('t1', '2024-02-01')],
  ])('puts the task back and shows the failure when %s is refused', async (_case, act) => {
    const { state } = await tracker({ update_scoped_task: fail });
    expect(await act(state)).toBe(false);
    expect(state.tasks.find((t) => t.id === 't1')).toEqual(TASKS[0]);
    expect(state.failure).toBeTruthy();
    expect(errors()).toHaveBeenCalled();
  });

  it('keeps a subtask as it was when its change is refused, and adds a created one', async () => {
    const { state } = await tracker({
      update_subtask: fail,
      create_subtask: ({ subtask }) => ({ id: 's1', ...(subtask as object) }),
    });
    expect(await state.addSubtask('t1', { title: 'Draft', status: 'To Do', priority: 'none', deadline: null })).toBe(true);
    expect(await state.updateSubtask('t1', { id: 's1', title: 'Final' })).toBe(false);
    expect(state.tasks[0].subtasks).toEqual([{ id: 's1', taskId: 't1', title: 'Draft', status: 'To Do', priority: 'none', deadline: null }]);
  });

  it.each<[SidebarScope['mode'], Partial<SidebarScope>, string[]]>([
    ['workspace', {}, ['t1', 't2']],
    ['manual', { manualSelections: { pageIds: ['Work/Plan'], folderIds: [], tagIds: [] } }, ['t1']],
  ])('filters by the %s scope', async (mode, scope, ids) => {
    const { state, store } = await tracker();
    store.scope.setScope({ mode, ...scope });
    expect(state.visibleTasks.map((t) => t.id)).toEqual(ids);
  });

  it('reads the stored layout and grouping, and a stored grouping of another kind as status', async () => {
    localStorage.setItem('kestry_tracker_layout', 'list');
    localStorage.setItem('kestry_tracker_groupby', 'tags');
    const { state } = await tracker();
    expect([state.layout, state.grouping]).toEqual(['list', 'status']);
  });
});
