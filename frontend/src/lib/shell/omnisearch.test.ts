import { describe, expect, it, vi } from 'vitest';
import { Omnisearch } from './omnisearch.svelte';
import { fakeSearchHost } from './omnisearch-testing';
import { scopeNodesOf } from '$lib/search/search-index';

const tasks = [
  { id: 'task_1', title: 'Call the plumber', status: 'To Do', nodeId: 'Home/Chores' },
  { id: 'mdtask_2', title: 'Water the plants', status: 'Done' },
];

function palette(over: Parameters<typeof fakeSearchHost>[0] = {}) {
  const host = fakeSearchHost({ tasks: () => tasks, ...over });
  const search = new Omnisearch(() => host);
  search.open('actionables');
  return { host, search };
}

describe('the omnisearch store', () => {
  it('switches lens on a typed sigil and back on Backspace over an empty query', () => {
    const { search } = palette();
    search.clearLens();
    search.setQuery('#');
    expect([search.activeLens, search.rawQuery]).toEqual(['taxonomy', '']);
    expect(search.handleInputBackspace()).toBe(true);
    expect(search.activeLens).toBe('global');
    expect(search.handleInputBackspace()).toBe(false);
  });

  it.each([
    ['task_1', true, 'Done', ['update task_1 Done', 'notify [{"id":"task_1","status":"Done","completed":true}]']],
    ['mdtask_2', false, 'To Do', ['notify [{"id":"mdtask_2","status":"To Do","completed":false}]']],
  ])('toggles %s to %s, written as %j, without the native side for a Markdown task', async (id, completed, _status, calls) => {
    const { host, search } = palette();
    search.selectedRowIndex = search.results.findIndex((r) => r.id === id);
    await search.toggleSelectedTask();
    expect(search.activeItem?.isCompleted).toBe(completed);
    expect(host.calls).toEqual(calls);
  });

  it('puts the check back when the change was not stored', async () => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    const { host, search } = palette({ updateTaskStatus: async () => false });
    await search.toggleSelectedTask();
    expect([search.activeItem?.isCompleted, host.calls]).toEqual([false, []]);
    expect(errors).toHaveBeenCalledWith('Failed to sync task status from Omnisearch:', 'task_1');
    errors.mockRestore();
  });

  it('walks rows and actions with Tab and Shift+Tab', () => {
    const { search } = palette();
    const zone = () => [search.focusZone, search.selectedRowIndex, search.selectedActionIndex];
    search.navigateActionNext();
    expect(zone()).toEqual(['row', 0, -1]);
    search.navigateActionNext();
    search.navigateActionNext();
    expect(zone()).toEqual(['action', 0, 1]);
    search.navigateActionNext();
    expect(zone()).toEqual(['row', 1, -1]);
    search.navigateActionPrev();
    expect(zone()).toEqual(['action', 0, 1]);
    search.navigateUp();
    expect(zone()).toEqual(['input', 0, -1]);
  });

  it.each([
    ['a page opens', { kind: 'page', filePath: 'Work/Plan' }, ['openPath [["Work","Plan"]]']],
    ['an event shows the calendar', { kind: 'event' }, ['goCalendar']],
  ] as const)('%s and the palette closes', (_case, item, calls) => {
    const { host, search } = palette();
    search.executePrimary({ id: 'x', title: 'x', score: 0, mainAction: { label: '', icon: '' }, actions: [], ...item });
    expect([host.calls, search.isOpen]).toEqual([calls, false]);
  });

  it('draws commands without a dialog disabled, and running one does nothing', () => {
    const { host, search } = palette();
    search.open('commands', 'settings');
    const settings = search.results.find((r) => r.id === 'cmd_settings')!;
    expect(settings.disabled).toBe(true);
    search.executePrimary(settings);
    expect(host.calls).toEqual([]);
  });

  it('indexes the pages of a scope tree that lands after the palette opened', async () => {
    let tree: Record<string, unknown>[] = [];
    let land = () => {};
    const landed = new Promise<void>((resolve) => (land = resolve));
    const { search } = palette({
      scopeTree: () => tree,
      scopeTreeLanded: () => landed,
    });
    search.clearLens();
    search.setQuery('Plan');
    expect(search.results.some((r) => r.kind === 'page')).toBe(false);
    tree = [{ id: 'Work', title: 'Work', nodeType: 'folder', children: [{ id: 'Work/Plan', title: 'Plan', children: [] }] }];
    land();
    await landed;
    await Promise.resolve();
    expect(search.results.map((r) => r.filePath)).toContain('Work/Plan');
    search.close();
    search.open({ query: 'Plan' });
    expect(search.results.map((r) => r.filePath)).toContain('Work/Plan');
  });

  it('finds the workspace tree\'s pages and folders while the scope tree has not landed', () => {
    const { search } = palette({ scopeTree: () => scopeNodesOf(['Plan.md', ['Work', 'Budget.md', ['Old', 'Q1']]]) });
    search.clearLens();
    search.setQuery('');
    expect(search.results.filter((r) => r.kind === 'page' || r.kind === 'folder').map((r) => [r.kind, r.filePath, r.nodeId])).toEqual([
      ['page', 'Plan', 'Plan'],
      ['folder', 'Work', 'Work'],
      ['page', 'Work/Budget', 'Work/Budget'],
      ['folder', 'Work/Old', 'Work/Old'],
      ['page', 'Work/Old/Q1', 'Work/Old/Q1'],
    ]);
  });
});
