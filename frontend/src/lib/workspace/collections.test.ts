import { describe, expect, it, vi } from 'vitest';
import { PRESET_LIGHT_COLORS } from '$lib/stores/presets';
import { WorkspaceStore } from './workspace-store';
import { fakeWorkspace, quietStoreTests, runningStore } from './store-fixture';
import { hashedTagColor } from '$lib/tags/tag-records';

quietStoreTests();

describe('favourites per workspace', () => {
  it.each([
    ['the older list when no workspace has favourites yet', {}, ['A']],
    ['nothing when another workspace has favourites', { '/home/ann/other': ['X'] }, []],
    ['its own list, whatever the spelling of its path', { '/HOME/Ann/Notes/': ['B'] }, ['B']],
  ])('a workspace opened with a stored "kestry_favorites" list takes %s', (_case, perWorkspace, expected) => {
    localStorage.setItem('kestry_favorites', JSON.stringify(['A']));
    localStorage.setItem('kestry_workspace_favorites', JSON.stringify(perWorkspace));
    fakeWorkspace();
    expect(new WorkspaceStore().favorites.loadFavoritesForWorkspace('/home/ann/Notes')).toEqual(expected);
  });

  it('stores favourites under the normalised path and compares them without ".md" or backslashes', async () => {
    const { store, notes } = await runningStore({ pages: { 'Notes/Plan': '', Welcome: '' } });
    store.favorites.toggleFavorite('Notes\\Plan.md');
    expect([store.favorites.list, store.favorites.isFavorite('Notes/Plan'), notes.pages.get('Notes/Plan')?.isFavorite]).toEqual([
      ['Notes/Plan'],
      true,
      true,
    ]);
    expect(JSON.parse(localStorage.getItem('kestry_workspace_favorites_/home/ann/notes')!)).toEqual(['Notes/Plan']);
    store.favorites.toggleFavorite('Notes/Plan');
    expect(store.favorites.list).toEqual([]);
  });

  it('follows a page renamed on another device and drops one deleted there', async () => {
    const { store, bridge } = await runningStore({ pages: { Plan: '', Gone: '', Welcome: '' } });
    store.favorites.toggleFavorite('Plan');
    store.favorites.toggleFavorite('Gone');
    bridge.emit('workspace-changed', {
      workspacePath: '/home/ann/Notes',
      tree: ['Welcome', 'Roadmap'],
      renamedNotes: [['Plan', 'Roadmap']],
      isInitialized: true,
    });
    await vi.waitFor(() => expect(store.favorites.list).toEqual(['Roadmap']));
  });
});

describe('recents and statistics', () => {
  it('keeps the 20 most recent pages, newest first, without duplicates', async () => {
    const pages = Object.fromEntries(Array.from({ length: 21 }, (_, i) => [`P${i}`, '']));
    const { store } = await runningStore({ pages });
    for (let i = 0; i < 21; i += 1) store.recents.recordPageVisit(`P${i}`);
    store.recents.recordPageVisit('P5');
    const recents = store.recents.getRecents().map((p) => p.join('/'));
    expect(recents).toHaveLength(20);
    expect(recents.slice(0, 3)).toEqual(['P5', 'P20', 'P19']);
    expect(recents).not.toContain('P0');
    expect(localStorage.getItem('kestry_workspace_recents_/home/ann/notes')).not.toBeNull();
  });

  it('counts a new page as visited twice, and moves or forgets statistics with renames and deletions', async () => {
    const { store } = await runningStore();
    store.recents.recordPageCreation('Notes/A');
    store.recents.recordPageVisit('Notes/A/child');
    expect(store.recents.getPageStats()['Notes/A'].visitCount).toBe(2);
    store.recents.recordPageRename('Notes/A.md', 'Notes/B');
    expect(Object.keys(store.recents.getPageStats()).sort()).toEqual(['Notes/A/child', 'Notes/B']);
    expect(store.recents.getRecents().map((p) => p.join('/'))).toEqual(['Notes/B/child', 'Notes/B']);
    expect(store.recents.pageRenameMap).toEqual({ 'Notes/A': 'Notes/B' });
    store.recents.recordPageDeletion('Notes/B');
    expect(store.recents.getRecents()).toEqual([]);
    expect(store.recents.getPageStats()['Notes/B']).toBeUndefined();
  });

  it('offers the last page visited before the current one that still exists', async () => {
    const { store } = await runningStore({ pages: { A: '', B: '', C: '' } });
    store.panes.openPath(['A']);
    store.panes.openPath(['Gone']);
    store.panes.openPath(['__tracker__']);
    store.panes.openPath(['C']);
    expect(store.panes.getLastVisitedPage()).toEqual(['A']);
  });
});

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

describe('assistant scope', () => {
  it('follows navigation in "follow me" mode', async () => {
    const { store } = await runningStore({ pages: { 'Projects/Alpha': '' } });
    store.scope.setScopeMode('follow_me');
    store.panes.openPath(['Projects', 'Alpha']);
    expect(store.scope.sidebarScope).toMatchObject({ type: 'page', nodeId: 'Projects/Alpha', label: 'Alpha', isPinned: false });
    store.panes.goHome();
    expect(store.scope.sidebarScope).toMatchObject({ type: 'workspace', nodeId: null, label: 'Workspace' });
  });
});

describe('the layout across sessions', () => {
  it('restores the same panes and tabs, without pages that are gone', async () => {
    const first = await runningStore({ pages: { A: '', B: '', C: '' } });
    first.store.panes.openPath(['A']);
    first.store.panes.openPath(['B'], true, true);
    first.store.panes.split(null, 'horizontal', 'after');
    first.store.panes.openPath(['C']);
    const layout = first.store.panes.splitTree.serialize();

    const second = await runningStore({ pages: { A: '', B: '', C: '' } });
    expect(second.store.panes.splitTree.serialize()).toBe(layout);
    expect([second.store.panes.activePath, second.store.panes.activePathRight]).toEqual([['B'], ['C']]);

    const third = await runningStore({ pages: { A: '', C: '' } });
    expect(third.store.panes.tabs.map((t) => t.path.join('/'))).toEqual(['__home__', '__tracker__', '__calendar__', 'A', 'C']);
    expect([third.store.panes.activePath, third.store.panes.activePathRight]).toEqual([['__home__'], ['C']]);
  });

  it('falls back to the older list of tabs when there is no stored layout', async () => {
    localStorage.setItem('kestry_last_tabs', JSON.stringify([{ id: 't1', path: ['A'] }, { id: 't2', path: ['B'] }, { id: 'x', path: [] }]));
    localStorage.setItem('kestry_last_active_tab_id', 't1');
    localStorage.setItem('kestry_last_active_path', 'A');
    const { store } = await runningStore({ pages: { A: '', B: '' } });
    expect([store.panes.tabs.map((t) => t.id), store.panes.activeTabId, store.panes.historyLeft]).toEqual([
      ['__home__', '__tracker__', '__calendar__', 't1', 't2'],
      't1',
      [['A']],
    ]);
  });
});
