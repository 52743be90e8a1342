import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { flushSync, mount, unmount, type Component } from 'svelte';
import { dialogs } from '$lib/stores/dialog-queue.svelte';
import { workspace } from '$lib/workspace';
import { fakeWorkspace, type Running } from '$lib/workspace/store-fixture';
import CreateWorkspaceModal from '$lib/dialogs/CreateWorkspaceModal.svelte';
import UninitializedWorkspaceModal from '$lib/dialogs/UninitializedWorkspaceModal.svelte';
import LeftSidebar from './sidebar/LeftSidebar.svelte';
import TabsHeader from './tabs/TabsHeader.svelte';

let fake: Omit<Running, 'store'>;
const mounted: Array<ReturnType<typeof mount>> = [];
// eslint-disable-next-line @typescript-eslint/no-explicit-any
const show = (component: Component<any>, props: Record<string, unknown> = {}) => {
  mounted.push(mount(component, { target: document.body, props }));
  flushSync();
};

beforeAll(async () => {
  localStorage.clear();
  vi.spyOn(console, 'error').mockImplementation(() => {});
  fake = fakeWorkspace({
    pages: { A: '', B: '', Welcome: '' },
    commands: { get_default_parent_directory: () => '/home/ann/Documents' },
  });
  await workspace.lifecycle.initWorkspace();
});
afterEach(() => {
  while (mounted.length) unmount(mounted.pop()!);
  while (dialogs.active) dialogs.handleCancel();
  document.body.innerHTML = '';
});
afterAll(() => vi.restoreAllMocks());

const press = (key: string, init: KeyboardEventInit = {}) => {
  window.dispatchEvent(new KeyboardEvent('keydown', { key, bubbles: true, ...init }));
  flushSync();
};
const byTitle = (title: string) => document.querySelector<HTMLElement>(`[title="${title}"], [data-tooltip="${title}"], [data-kestry-title="${title}"]`);

describe('the sidebar', () => {
  it('has an inert favourites button while there are none, and creates pages with "Create Page"', async () => {
    show(LeftSidebar);
    byTitle('No Favorites')!.click();
    expect(workspace.favorites.showFavoritesSection).toBe(true);
    byTitle('Create Page')!.click();
    await vi.waitFor(() => expect(workspace.panes.activePath).toEqual(['Untitled']));
    expect(fake.notes.pages.has('Untitled')).toBe(true);
  });

  it('leaves the buttons of dialogs that are not built yet inert', () => {
    show(LeftSidebar);
    byTitle('Settings')!.click();
    byTitle('Send Feedback or Report a Bug')!.click();
    expect([workspace.dialogs.showSettingsModal, workspace.dialogs.showFeedbackModal]).toEqual([false, false]);
  });

  it('shows the "No pages matching" box for a filter that matches nothing', async () => {
    workspace.tags.workspaceTags = [{ id: 'lonely', name: 'lonely', color: '#000', parentId: null }];
    workspace.tags.toggleTagFilter('lonely');
    await vi.waitFor(() => expect(workspace.tags.activeTagFilter).toBe('lonely'));
    show(LeftSidebar);
    expect(document.body.textContent).toContain('No pages matching #lonely');
    expect(byTitle('Filter by Tags (Active: #lonely)')).not.toBeNull();
    [...document.querySelectorAll('button')].find((b) => b.textContent === 'Clear Tag Filter')!.click();
    expect(workspace.tags.activeTagFilter).toBeNull();
  });
});

describe('the tabs header', () => {
  it('lists page tabs of every pane, never the views, and closes a tab on a middle click without selecting it', () => {
    workspace.panes.closeAllTabs();
    workspace.panes.openPath(['A'], true, true);
    workspace.panes.openPath(['B'], true, true);
    workspace.panes.split(null, 'horizontal', 'after');
    show(TabsHeader);
    const names = () => [...document.querySelectorAll('[role="tab"]')].map((t) => t.textContent?.trim());
    expect(names()).toEqual(['A', 'B', 'New Tab']);
    const a = document.querySelector<HTMLElement>('[role="tab"]')!;
    a.dispatchEvent(new MouseEvent('auxclick', { bubbles: true, button: 1 }));
    flushSync();
    expect(names()).toEqual(['B', 'New Tab']);
    expect(workspace.panes.splitTree.focusedLeaf.id).not.toBe('primary');
  });
});

describe('the workspace folder dialogs', () => {
  it('removes forbidden characters as they are typed and checks the name before creating', async () => {
    show(CreateWorkspaceModal, { isOpen: true });
    const field = document.querySelector<HTMLInputElement>('#kestry-workspace-name')!;
    field.value = 'My:Notes?';
    field.dispatchEvent(new Event('input', { bubbles: true }));
    flushSync();
    expect(field.value).toBe('MyNotes');
    field.value = '..';
    field.dispatchEvent(new Event('input', { bubbles: true }));
    await vi.waitFor(() => expect(document.body.textContent).toContain('/home/ann/Documents'));
    [...document.querySelectorAll('button')].find((b) => b.textContent?.trim() === 'Create')!.click();
    flushSync();
    expect(document.querySelector('[role="alert"]')?.textContent).toBe('Invalid folder name.');
    expect(fake.commands()).not.toContain('create_workspace_at_path');
  });

  it('keeps Escape for a question of the dialog queue', () => {
    workspace.dialogs.showCreateWorkspaceModal = true;
    show(CreateWorkspaceModal, { isOpen: true });
    void dialogs.confirm({ message: 'Open the existing workspace?' });
    press('Escape');
    expect(document.querySelector('#kestry-workspace-name')).not.toBeNull();
    dialogs.handleCancel();
    press('Escape');
    expect(document.querySelector('#kestry-workspace-name')).toBeNull();
    expect(workspace.dialogs.showCreateWorkspaceModal).toBe(false);
  });

  it('cannot be left at start-up; after a folder change Escape returns to the previous workspace', async () => {
    workspace.folders.promptUninitializedWorkspace('/home/ann/Lost', 'startup');
    show(UninitializedWorkspaceModal);
    expect(document.body.textContent).toContain('A Kestry workspace was not found at the selected path.');
    expect(byTitle('Cancel and return to previous workspace')).toBeNull();
    press('Escape');
    expect(workspace.folders.showUninitializedModal).toBe(true);
    unmount(mounted.pop()!);

    workspace.folders.promptUninitializedWorkspace('/home/ann/Empty', 'change', '/home/ann/Notes');
    show(UninitializedWorkspaceModal);
    expect(document.body.textContent).toContain('/home/ann/Empty');
    press('Escape');
    await vi.waitFor(() => expect(workspace.folders.showUninitializedModal).toBe(false));
    expect(workspace.session.workspacePath).toBe('/home/ann/Notes');
  });
});
