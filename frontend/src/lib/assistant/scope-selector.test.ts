import { afterEach, describe, expect, it } from 'vitest';
import { flushSync, mount, tick, unmount } from 'svelte';
import { workspace } from '$lib/workspace';
import { fakeWorkspace } from '$lib/workspace/store-fixture';
import ScopeSelector from './ScopeSelector.svelte';

const TREE = [
  {
    id: 'Projects',
    title: 'Projects',
    nodeType: 'folder',
    taskCount: 0,
    children: [
      { id: 'Projects/Alpha', title: 'Alpha', nodeType: 'page', taskCount: 2 },
      { id: 'Projects/Beta', title: 'Beta', nodeType: 'page', taskCount: 1 },
    ],
  },
];

let shown: ReturnType<typeof mount> | null = null;
afterEach(() => {
  if (shown) unmount(shown);
  shown = null;
  document.body.innerHTML = '';
  workspace.scope.setScopeMode('workspace');
  workspace.scope.clearManualSelections();
  workspace.scope.setScopeMode('workspace');
});

const settle = async () => {
  for (let i = 0; i < 4; i += 1) await tick();
  flushSync();
};
const scopeButton = () => document.querySelector('[data-kestry-scope-button]') as HTMLButtonElement;
const row = (text: string) => [...document.querySelectorAll('[role="button"], [role="treeitem"]')].find((el) => el.textContent?.includes(text)) as HTMLElement;

describe('the scope selector', () => {
  it('ticking a folder in the manual scope selects it with its pages, and again clears them', async () => {
    const fake = fakeWorkspace({ commands: { get_scope_tree: () => TREE } });
    shown = mount(ScopeSelector, { target: document.body });
    await settle();
    expect(scopeButton().textContent?.trim()).toBe('Workspace');
    expect(fake.commands()).not.toContain('get_scope_tree');
    scopeButton().click();
    await settle();
    expect(document.body.textContent).toContain('Scope & Context Mode');
    expect(row('Global tracking').textContent).toContain('3');
    row('Targeted pages').click();
    await settle();
    row('Projects').click();
    await settle();
    expect(scopeButton().textContent?.trim()).toBe('Manual (3 items)');
    expect(workspace.scope.sidebarScope.label).toBe('Manual (3 items)');
    expect(document.body.textContent).toContain('3 items selected');
    row('Projects').click();
    await settle();
    expect(scopeButton().textContent?.trim()).toBe('Manual (0 items)');
  });
});
