import { describe, expect, it, vi } from 'vitest';
import { PRESET_LIGHT_COLORS } from '$lib/stores/presets';
import { quietStoreTests, runningStore } from '$lib/workspace/store-fixture';
import { hashedTagColor, parentsFirst } from './tag-records';

quietStoreTests();

describe('tags and the tag filter', () => {
  it('normalises new tag names and returns the existing tag for the same name', async () => {
    const { store, argsOf } = await runningStore();
    const work = store.tags.addTag({ name: ' #Work ' });
    expect(work.name).toBe('work');
    expect(store.tags.addTag({ name: 'WORK' }).id).toBe(work.id);
    expect(argsOf('create_tag').at(-1)?.payload).toMatchObject({ id: work.id, name: 'work' });
    expect(hashedTagColor('#Work')).toBe(hashedTagColor('work'));
    expect(PRESET_LIGHT_COLORS).toContain(work.color);
  });

  it('shows no tags while the planner answers "not available yet", and seeds quietly', async () => {
    const unavailable = (name: string) => () => {
      throw `Command ${name} is not available yet`;
    };
    const { store, argsOf } = await runningStore({
      commands: { get_tags: unavailable('get_tags'), create_tag: unavailable('create_tag') },
    });
    await vi.waitFor(() => expect(store.planner.isScopedDataLoaded).toBe(true));
    expect(store.tags.workspaceTags).toEqual([]);
    expect(argsOf('create_tag').length).toBeGreaterThan(0);
  });

  it.each([
    ['a child listed before its parent', [['notes', 'work'], ['work', null]], ['work', 'notes']],
    ['three levels in reverse', [['c', 'b'], ['b', 'a'], ['a', null]], ['a', 'b', 'c']],
    ['a parent that is not among them', [['x', 'gone'], ['y', null]], ['x', 'y']],
    ['a cycle keeps its order at the end', [['p', 'q'], ['q', 'p'], ['r', null]], ['r', 'p', 'q']],
  ])('puts each tag after its parent: %s', (_, pairs, order) => {
    const tags = (pairs as [string, string | null][]).map(([id, parentId]) => ({ id, parentId }));
    expect(parentsFirst(tags).map((tag) => tag.id)).toEqual(order);
  });

  it('seeds stored tags with each parent before its children', async () => {
    localStorage.setItem(
      'kestry_workspace_tags',
      JSON.stringify([
        { id: 'fieldnotes', name: 'fieldnotes', parentId: 'fieldwork' },
        { id: 'fieldwork', name: 'fieldwork', parentId: null },
      ]),
    );
    const { argsOf } = await runningStore({ commands: { get_tags: () => [] } });
    await vi.waitFor(() => expect(argsOf('create_tag').length).toBe(2));
    expect(argsOf('create_tag').map((args) => (args.payload as { id: string }).id)).toEqual(['fieldwork', 'fieldnotes']);
    localStorage.removeItem('kestry_workspace_tags');
  });

  it('matches pages tagged with the filter tag or any of its descendants, and opens their folders', async () => {
    const tags = [
      { id: 'school', name: 'school', color: '#2A4974', parentId: null, itemCount: 0 },
      { id: 'cs101', name: 'cs101', color: '#2A4974', parentId: 'school', itemCount: 1 },
      { id: 'lab', name: 'lab', color: '#2A4974', parentId: 'cs101', itemCount: 0 },
      { id: 'home', name: 'home', color: '#5C7365', parentId: null, itemCount: 1 },
    ];
    const tagged: Record<string, Array<{ itemId: string; itemType: string }>> = {
      cs101: [{ itemId: 'Term/Lecture 1', itemType: 'page' }],
      home: [{ itemId: 'Chores', itemType: 'page' }],
      lab: [{ itemId: 'task_1', itemType: 'task' }],
    };
    const { store } = await runningStore({
      pages: { 'Term/Lecture 1': '', 'Term/Lab': '', Chores: '', Diary: 'went to the #lab today' },
      commands: { get_tags: () => tags, get_tagged_items: ({ tagId }) => tagged[tagId as string] ?? [] },
    });
    await vi.waitFor(() => expect(store.tags.workspaceTags).toHaveLength(4));
    await store.notes.loadNoteContent('Diary');
    store.tags.toggleTagFilter('school');
    await vi.waitFor(() => expect(store.tags.matchingTagPagePaths.size).toBeGreaterThan(0));
    expect(store.tree.visibleTree()).toEqual([['Term', 'Lecture 1'], 'Diary']);
    expect([store.tree.isFolderExpanded('Term'), store.scope.sidebarScope.manualSelections.tagIds]).toEqual([true, ['school']]);
    store.tags.toggleTagFilter('school');
    expect([store.tags.activeTagFilter, store.tags.matchingTagPagePaths.size]).toEqual([null, 0]);
  });
});
