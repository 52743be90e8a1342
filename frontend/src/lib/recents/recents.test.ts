import { describe, expect, it } from 'vitest';
import { quietStoreTests, runningStore } from '$lib/workspace/store-fixture';

quietStoreTests();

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
});
