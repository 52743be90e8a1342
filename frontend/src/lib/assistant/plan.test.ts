import { describe, expect, it } from 'vitest';
import { executePlan, writtenContent, type PlanHost } from './plan-execution';
import { approveLabel, planOperations, planTarget } from './plan-operations';
import { fallbackTaskPlan, parseReply, PLAN_PREPARED } from './plan-parsing';

describe('plan parsing', () => {
  it.each([
    ['fenced with json', 'Here you go.\n```json\n{"tool": "create_task", "parameters": {"title": "A"}}\n```', 'Here you go.', 'create_task', { title: 'A' }],
    ['fenced without json', '```\n{"tool": "read_page", "params": {"page_id": "Plan"}}\n```\nDone.', 'Done.', 'read_page', { page_id: 'Plan' }],
    ['fenced, nothing else', '```json\n{"tool": "query_tasks"}\n```', PLAN_PREPARED, 'query_tasks', {}],
    ['a bare object', '  {"tool": "search_workspace", "parameters": {"query": "budget"}}  ', PLAN_PREPARED, 'search_workspace', { query: 'budget' }],
  ])('%s gives a plan', (_, reply, text, tool, params) => {
    expect(parseReply(reply)).toEqual({ text, plan: { tool, params } });
  });

  it.each([
    ['a fenced object without tool', '```json\n{"title": "A"}\n```'],
    ['invalid JSON in a fence', '```json\n{"tool": "create_task",}\n```'],
    ['a bare object without tool', '{"answer": 42}'],
    ['invalid bare JSON', '{tool: create_task}'],
    ['a tool that is not a text', '{"tool": 7}'],
  ])('%s stays text', (_, reply) => {
    expect(parseReply(reply)).toEqual({ text: reply, plan: null });
  });

  it.each([
    ['Please create task called Budget review', 'Budget review', 'medium'],
    ['add task for Launch prep, urgent', 'Launch prep', 'urgent'],
    ['new task with high priority', 'Review Deliverables', 'high'],
  ])('%j falls back to a task plan titled %j', (prompt, title, priority) => {
    const parsed = fallbackTaskPlan(prompt, { label: 'Projects', nodeId: 'Projects' });
    expect(parsed?.plan).toEqual({ tool: 'create_task', params: { title, priority, nodeId: 'Projects' } });
    expect(parsed?.text).toBe(`I have prepared a new task "${title}" within scope "Projects".`);
  });

  it('a prompt that asks for no task gets no fallback plan', () => {
    expect(fallbackTaskPlan('summarise my week', { label: 'Workspace', nodeId: null })).toBeNull();
  });
});

describe('operations listed before approval', () => {
  it.each([
    [
      'manage_tags',
      { operations: [{ op: 'create', name: 'urgent' }, { op: 'rename', id: 't1', name: 'later' }, { action: 'delete', id: 't2' }, { op: 'tag_item', item_id: 'Plan', tag_ids: ['t1', 't3'] }, { op: 'explode' }] },
      ['Create tag "urgent"', 'Change tag t1: name "later"', 'Delete tag t2', 'Set tags of page Plan to t1, t3', 'Unknown tag operation "explode": skipped'],
    ],
    [
      'refactor_files_and_folders',
      { operations: [{ op: 'move', source_path: 'A', target_path: 'B/A' }, { op: 'create_folder', folder_path: 'C' }, { op: 'split_page', target_path: 'D', content: 'abc' }, { op: 'rename', source_path: 'X' }] },
      ['Move A → B/A', 'Create folder C', 'Create page D (3 characters)', 'rename without both paths: skipped'],
    ],
    ['update_tasks_batch', { updates: [{ id: 't1', status: 'Done' }, { title: 'no id' }] }, ['Update task t1: status', 'task update without an id: skipped']],
    ['update_page_content', { target_page: 'Plan', mode: 'overwrite', content: ' new ' }, ['Write to @Plan (replace the page, 3 characters)']],
    ['update_page_content', { content: 'x' }, ['Write to @Plan (append, 1 characters)']],
    ['delete_everything', {}, ['Unknown action "delete_everything": it will not be run']],
  ])('%s lists %j', (tool, params, lines) => {
    expect(planOperations({ tool, params }, planTarget(params, ['Plan'], 'Other'))).toEqual(lines);
  });

  it.each([
    ['update_page_content', 'Apply to @Plan'],
    ['create_task', 'Add Task'],
    ['manage_tags', 'Apply Tag Changes'],
    ['something_else', 'Approve & Execute'],
  ])('%s is approved with %j', (tool, label) => {
    expect(approveLabel(tool, 'Plan')).toBe(label);
  });
});

describe('writing into a page', () => {
  it.each([
    ['old', 'new', 'append', 'old\n\nnew'],
    ['', 'new', 'append', 'new'],
    ['old', 'new', 'prepend', 'new\n\nold'],
    ['  ', ' new ', 'prepend', 'new'],
    ['old', 'new', 'replace', 'new'],
    ['', 'new', 'whatever', 'new'],
  ])('%j + %j in %s gives %j', (before, added, mode, after) => {
    expect(writtenContent(before, added, mode)).toBe(after);
  });
});

type Call = [string, ...unknown[]];

function fakeHost(overrides: Partial<PlanHost> = {}): { host: PlanHost; calls: Call[] } {
  const calls: Call[] = [];
  const record = (name: string, answer: unknown) => async (...args: unknown[]) => {
    calls.push([name, ...args]);
    return answer as never;
  };
  const host: PlanHost = {
    createScopedTask: record('createScopedTask', { id: 'task_1', title: 'Budget review', status: 'To Do', priority: 'medium', nodeId: 'Projects', pageId: 'Projects', extra: 'dropped' }),
    updateScopedTask: record('updateScopedTask', true),
    createScopedEvent: record('createScopedEvent', { id: 'ev_1', title: 'Call' }),
    updateScopedEvent: record('updateScopedEvent', { id: 'ev_1' }),
    createTag: record('createTag', { id: 'tag_1' }),
    updateTag: record('updateTag', { id: 'tag_1' }),
    deleteTag: record('deleteTag', true),
    setItemTags: record('setItemTags', true),
    readNote: record('readNote', { content: 'stored' }),
    saveNote: record('saveNote', undefined),
    cachedContent: (path) => (path === 'Notes/Plan.md' ? 'cached' : undefined),
    updateDocument: (path, changes) => void calls.push(['updateDocument', path, changes]),
    activePath: () => 'Notes/Plan.md',
    candidatePaths: () => [
      { name: 'Plan', path: 'Notes/Plan.md' },
      { name: 'C++ (draft)', path: 'C++ (draft).md' },
    ],
    renameFile: record('renameFile', undefined),
    createFile: record('createFile', 'x'),
    getUniqueNewPagePath: (title) => `${title} 2`,
    refreshTree: record('refreshTree', undefined),
    loadTagsFromDb: record('loadTagsFromDb', undefined),
    notifyTaskUpdated: (r) => void calls.push(['notifyTaskUpdated', r]),
    notifyEventUpdated: (r) => void calls.push(['notifyEventUpdated', r]),
    delegateToToval: (r) => void calls.push(['delegateToToval', r]),
    setSearchQuery: (q) => void calls.push(['setSearchQuery', q]),
    openPath: (p) => void calls.push(['openPath', p]),
    ...overrides,
  };
  return { host, calls };
}

describe('running a plan', () => {
  it('a task plan creates the task on the scope page and announces it', async () => {
    const { host, calls } = fakeHost();
    const outcome = await executePlan({ tool: 'create_task', params: { title: 'Budget review', nodeId: 'Projects' } }, '', [], host);
    expect(outcome).toEqual({ ok: true });
    expect(calls).toEqual([
      ['createScopedTask', { title: 'Budget review', description: undefined, priority: 'medium', dueDate: undefined, status: 'To Do', nodeId: 'Projects', pageId: 'Projects' }],
      ['notifyTaskUpdated', { id: 'task_1', title: 'Budget review', status: 'To Do', dueDate: undefined, priority: 'medium', nodeId: 'Projects', pageId: 'Projects' }],
    ]);
  });

  it.each([
    ['create_task', { title: 'A' }, { createScopedTask: async () => null }, 'Could not create the task.'],
    ['update_task', { id: 't1', status: 'Done' }, { updateScopedTask: async () => false }, 'Could not update task t1.'],
    ['create_event', { title: 'Call' }, { createScopedEvent: async () => null }, 'Could not create the event.'],
    ['manage_tags', { op: 'delete', id: 't9' }, { deleteTag: async () => false }, 'Could not delete tag t9.'],
    ['refactor_files_and_folders', { op: 'move', source_path: 'A', target_path: 'B' }, { renameFile: async () => Promise.reject(new Error('Target exists')) }, 'Target exists'],
    ['rm_rf', {}, {}, 'Unknown action "rm_rf" was not run.'],
  ])('%s whose call fails is reported, not counted as done', async (tool, params, overrides, error) => {
    const { host } = fakeHost(overrides as Partial<PlanHost>);
    expect(await executePlan({ tool, params }, '', [], host)).toEqual({ ok: false, error });
  });

  it('a tag plan runs every operation in order, then reloads the tags', async () => {
    const { host, calls } = fakeHost();
    await executePlan({ tool: 'manage_tags', params: { operations: [{ op: 'create', name: 'a' }, { op: 'tag_item', item_id: 'Plan', tags: ['tag_1'] }] } }, '', [], host);
    expect(calls.map((c) => c[0])).toEqual(['createTag', 'setItemTags', 'loadTagsFromDb']);
    expect(calls[1]).toEqual(['setItemTags', 'Plan', 'page', ['tag_1']]);
  });

  it.each([
    ['the cached page, appended', { target_page: 'plan', content: 'more' }, 'Notes/Plan.md', 'cached\n\nmore', false],
    ['a page read from disk, prepended', { target_page: 'C++ (draft)', mode: 'prepend', content: 'top' }, 'C++ (draft).md', 'top\n\nstored', true],
    ['a missing page, replaced', { target_page: 'New', mode: 'replace', content: 'only' }, 'New', 'only', true],
  ])('a page write to %s', async (_, params, path, content, refreshes) => {
    const { host, calls } = fakeHost(
      path === 'New' ? { readNote: async () => null } : {},
    );
    expect(await executePlan({ tool: 'update_page_content', params }, '', [], host)).toEqual({ ok: true });
    expect(calls.filter((c) => c[0] !== 'readNote')).toEqual([
      ['updateDocument', path, { content }],
      ['saveNote', path, content],
      ...(refreshes ? [['refreshTree']] : []),
    ]);
  });

  it('a Toval delegation falls back to the message text and the page mode', async () => {
    const { host, calls } = fakeHost();
    await executePlan({ tool: 'delegate_to_toval', params: { targetHeadingSlug: 'goals' } }, 'Tidy the goals', [], host);
    expect(calls).toEqual([['delegateToToval', { instruction: 'Tidy the goals', targetHeadingSlug: 'goals', mode: 'page' }]]);
  });
});
