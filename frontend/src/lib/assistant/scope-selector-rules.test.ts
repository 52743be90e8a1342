import { describe, expect, it } from 'vitest';
import { defaultSidebarScope, type SidebarScope } from '$lib/scope/scope-record';
import { filterScopeTree, folderOpen, folderSelection, pageIcon, scopeButtonText, scopeButtonTitle, workspaceTaskCount, type ScopeTreeNode } from './scope-selector-rules';

const manual = (pageIds: string[], folderIds: string[] = [], tagIds: string[] = []): SidebarScope => ({
  ...defaultSidebarScope(),
  mode: 'manual',
  manualSelections: { pageIds, folderIds, tagIds },
});

const TREE: ScopeTreeNode[] = [
  {
    id: 'Projects',
    title: 'Projects',
    nodeType: 'folder',
    taskCount: 99,
    children: [
      { id: 'Projects/Alpha', title: 'Alpha', nodeType: 'page', taskCount: 2 },
      { id: 'Projects/Beta Kanban', title: 'Beta Kanban', nodeType: 'page', taskCount: 1 },
    ],
  },
  { id: 'Ideas', title: 'Ideas', nodeType: 'page', taskCount: 4 },
];

describe('the scope button', () => {
  it.each([
    [{ ...defaultSidebarScope(), mode: 'follow_me', label: 'Plan.md' } as SidebarScope, 'Follow Me', 'Following: Plan'],
    [defaultSidebarScope(), 'Workspace', 'Scope: Entire Workspace'],
    [manual([]), 'Manual (0 items)', 'Manual Scope: No items selected'],
    [manual(['Notes/Plan.md'], ['Projects'], ['work']), 'Manual (3 items)', 'Manual Scope (3): Plan, 📁 Projects, #work'],
    [manual(['a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i']), 'Manual (9 items)', 'Manual Scope (9): a, b, c, d, e, f, g, h...'],
    [manual(['a']), 'Manual (1 item)', 'Manual Scope (1): a'],
  ])('%j reads %j, titled %j', (scope, text, title) => {
    expect(scopeButtonText(scope)).toBe(text);
    expect(scopeButtonTitle(scope)).toBe(title);
  });
});

describe('the scope tree', () => {
  it('a search keeps matches and the folders above them', () => {
    expect(filterScopeTree(TREE, 'alp')).toEqual([{ ...TREE[0], children: [TREE[0].children![0]] }]);
    expect(filterScopeTree(TREE, 'zzz')).toEqual([]);
  });

  it.each([
    [{}, false, false],
    [{}, true, true],
    [{ Projects: false }, true, false],
    [{ Projects: true }, false, true],
  ])('with choices %j and searching %s, Projects is open: %s', (expanded, searching, open) => {
    expect(folderOpen(expanded, 'Projects', searching)).toBe(open);
  });

  it.each([
    [manual([], ['Projects']), 'full'],
    [manual(['Projects/Alpha', 'Projects/Beta Kanban']), 'full'],
    [manual(['Projects/Alpha']), 'partial'],
    [manual(['Ideas']), 'none'],
  ])('%j selects the folder %s', (scope, state) => {
    expect(folderSelection(TREE[0], scope.manualSelections)).toBe(state);
  });

  it('counts the tasks of pages only', () => {
    expect(workspaceTaskCount(TREE)).toBe(7);
  });

  it.each([
    ['Beta Kanban', 'board'],
    ['Reading List', 'list'],
    ['Plan', 'page'],
  ])('%j gets the %s icon', (title, icon) => {
    expect(pageIcon(title)).toBe(icon);
  });
});
