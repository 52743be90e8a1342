import { beforeEach, describe, expect, it } from 'vitest';
import { TreeView } from './tree-view.svelte';

beforeEach(() => localStorage.clear());

describe('the tree view and what it asks its owner', () => {
  it('shows only the pages a tag filter matches, and keeps open folders only while start-up may restore them', () => {
    let matches: Set<string> | null = null;
    let keepsOpenFolders = true;
    const tree = new TreeView({ tagMatches: () => matches, keepsOpenFolders: () => keepsOpenFolders });
    tree.entries = ['Welcome', ['Term', 'Lecture 1', 'Lab'], ['Empty']];
    expect(tree.visibleTree()).toEqual(['Welcome', ['Term', 'Lecture 1', 'Lab'], ['Empty']]);
    matches = new Set(['Term/Lab']);
    expect(tree.visibleTree()).toEqual([['Term', 'Lab']]);

    tree.setFolderExpanded('Term', true);
    expect(JSON.parse(localStorage.getItem('kestry_expanded_folders')!)).toEqual({ Term: true });
    keepsOpenFolders = false;
    tree.setFolderExpanded('Term', false);
    expect([tree.isFolderExpanded('Term'), JSON.parse(localStorage.getItem('kestry_expanded_folders')!)]).toEqual([
      false,
      { Term: true },
    ]);
  });
});
