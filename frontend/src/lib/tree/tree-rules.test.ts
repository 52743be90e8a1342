import { describe, expect, it } from 'vitest';
import type { WorkspaceTree } from '$lib/client/types';
import { cleanWorkspaceSelectedPath, normalizeWorkspacePath } from '$lib/workspace/paths';
import {
  doesItemExistInTree,
  filterTreeItems,
  flattenTree,
  flattenVisible,
  getUniqueNameAtLevel,
  isFolderPath,
  renamedPath,
  shownRowCount,
  sortTreeItems,
  topMostPaths,
} from './tree-rules';

const tree: WorkspaceTree = [
  'Welcome',
  ['.git', 'config'],
  ['Projects', 'Plan.md', 'notes', ['Archive', 'Old']],
  '.hidden',
  ['Empty'],
];

const shown = { showHiddenFiles: false, hiddenPages: [], matching: null };

describe('workspace path normalisation', () => {
  it.each([
    ['C:\\Users\\Ann\\Notes\\', 'c:/users/ann/notes'],
    ['/home/Ann/Notes//', '/home/ann/notes'],
    ['/HOME/ann/Notes', '/home/ann/notes'],
    ['', ''],
    [null, ''],
  ])('%j is compared as %j', (path, normalised) => {
    expect(normalizeWorkspacePath(path)).toBe(normalised);
  });

  it.each([
    ['  /home/ann/Notes/.kestry/ ', '/home/ann/Notes'],
    ['C:\\Notes\\.kestry', 'C:\\Notes'],
    ['/home/ann/.kestry-old', '/home/ann/.kestry-old'],
  ])('a picked folder %j becomes %j', (picked, path) => {
    expect(cleanWorkspaceSelectedPath(picked)).toBe(path);
  });
});

describe('tree filter', () => {
  it.each([
    ['hides names starting with "." and hidden pages', shown, [['Projects', 'Plan.md', 'notes', ['Archive', 'Old']], ['Empty']], ['Welcome']],
    ['shows hidden files when asked', { ...shown, showHiddenFiles: true }, tree, []],
    [
      'drops a hidden page inside a folder',
      shown,
      ['Welcome', ['Projects', 'notes', ['Archive', 'Old']], ['Empty']],
      ['Projects/Plan.md'],
    ],
  ])('%s', (_case, filter, expected, hiddenPages) => {
    expect(filterTreeItems(tree, '', { ...filter, hiddenPages })).toEqual(expected);
  });

  it('keeps only tagged pages, in any spelling, and the folders that still hold one', () => {
    const matching = new Set(['projects/plan', 'Projects/Archive/Old']);
    expect(filterTreeItems(tree, '', { ...shown, matching })).toEqual([['Projects', 'Plan.md', ['Archive', 'Old']]]);
  });
});

describe('tree sort', () => {
  it('puts folders first, then names in natural order without regard to case', () => {
    const items: WorkspaceTree = ['page 10', 'Page 2', ['zeta', 'b', 'A'], 'alpha', ['Beta']];
    expect(sortTreeItems(items)).toEqual([['Beta'], ['zeta', 'A', 'b'], 'alpha', 'Page 2', 'page 10']);
  });

  it('lists a folder’s rows only while it is open', () => {
    expect(flattenVisible(tree, { Projects: true })).toEqual([
      'Welcome',
      '.git',
      'Projects',
      'Projects/Plan.md',
      'Projects/notes',
      'Projects/Archive',
      '.hidden',
      'Empty',
    ]);
  });

  it.each<Record<string, boolean>>([{}, { Projects: true }, { Projects: true, 'Projects/Archive': true }, { 'Projects/Archive': true }, { Empty: true, '.git': true }])(
    'counts as many rows as it lists with %j open',
    (expanded) => {
      const rows = tree.reduce<number>((sum, entry) => sum + shownRowCount(entry, Array.isArray(entry) ? entry[0] : entry, expanded), 0);
      expect(rows).toBe(flattenVisible(tree, expanded).length);
    },
  );
});

describe('names in the tree', () => {
  it.each([
    ['Projects/plan', true],
    [['Projects', ' PLAN.md '], true],
    ['Projects/Archive', true],
    ['Projects/Archive/Old/Deeper', false],
    ['__tracker__', true],
    ['Nowhere', false],
    ['', false],
  ])('%j exists: %s', (path, exists) => {
    expect(doesItemExistInTree(tree, path as string)).toBe(exists);
  });

  it.each([
    [['Untitled', 'Untitled 1'], 'Untitled', 'Untitled 2'],
    [['Untitled'], 'Untitled.md', 'Untitled 1'],
    [['Plan 3'], 'Plan 3', 'Plan 4'],
    [['Plan'], 'plan', 'plan 1'],
    [[], 'Fresh', 'Fresh'],
  ])('in a folder holding %j, %j becomes %j', (names, wanted, unique) => {
    expect(getUniqueNameAtLevel([['Folder', ...names]], 'Folder', wanted)).toBe(unique);
  });

  it('tells folders from pages', () => {
    expect([isFolderPath(tree, 'projects/archive'), isFolderPath(tree, 'Projects/Plan')]).toEqual([true, false]);
  });

  const names = ['Welcome', 'config', 'Plan.md', 'notes', 'Old', '.hidden'];
  const paths = ['Welcome', '.git/config', 'Projects/Plan.md', 'Projects/notes', 'Projects/Archive/Old', '.hidden'];
  it.each([
    [[], paths],
    [['Top'], paths.map((path) => `Top/${path}`)],
  ])('flattens the pages under %j in tree order, folders left out', (prefix, expected) => {
    const pages = flattenTree(tree, prefix);
    expect(pages.map((p) => p.name)).toEqual(names);
    expect(pages.map((p) => p.pathStr)).toEqual(expected);
    expect(pages.every((p) => p.path.join('/') === p.pathStr)).toBe(true);
  });

  it('keeps a folder without a name as an empty segment of the path', () => {
    expect(flattenTree([['', 'a', ['', 'b']]]).map((p) => p.pathStr)).toEqual(['/a', '//b']);
  });
});

describe('paths of a move or a rename', () => {
  it('acts on the top-most paths only', () => {
    expect(topMostPaths(['A/B/c', 'A', 'D/e.md', 'A/x', 'D/e.md'])).toEqual(['A', 'D/e.md']);
  });

  it.each([
    ['Notes/plan', 'Notes/plan', 'Notes/Plan', 'Notes/Plan'],
    ['Notes/plan.md', 'Notes/plan', 'Notes/Plan', 'Notes/Plan'],
    ['Notes/sub/page', 'Notes', 'Archive/Notes', 'Archive/Notes/sub/page'],
    ['Notes2/page', 'Notes', 'Other', 'Notes2/page'],
  ])('%j after renaming %j to %j is %j', (path, from, to, result) => {
    expect(renamedPath(path, from, to)).toBe(result);
  });
});
