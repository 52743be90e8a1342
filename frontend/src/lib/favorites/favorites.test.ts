import { describe, expect, it, vi } from 'vitest';
import { WorkspaceStore } from '$lib/workspace/workspace-store';
import { fakeWorkspace, quietStoreTests, runningStore } from '$lib/workspace/store-fixture';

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
