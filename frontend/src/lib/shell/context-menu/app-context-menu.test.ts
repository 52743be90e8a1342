import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { flushSync, mount, unmount } from 'svelte';
import type { FakeBridge } from '$lib/client/fake-bridge';
import { workspace } from '$lib/workspace';
import { UNLOCKED, fakeWorkspace } from '$lib/workspace/store-fixture';
import AppContextMenu from './AppContextMenu.svelte';

let menu: ReturnType<typeof mount>;
let bridge: FakeBridge;

beforeAll(async () => {
  localStorage.clear();
  vi.spyOn(console, 'error').mockImplementation(() => {});
  ({ bridge } = fakeWorkspace({ pages: { Welcome: '' } }));
  await workspace.lifecycle.initWorkspace();
  workspace.dialogs.register(['CreateWorkspaceModal']);
  menu = mount(AppContextMenu, { target: document.body });
});
afterEach(() => {
  window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }));
  flushSync();
  document.querySelectorAll('[data-area]').forEach((e) => e.remove());
  workspace.security.workspaceSecurityStatus = UNLOCKED;
});
afterAll(() => {
  unmount(menu);
  vi.restoreAllMocks();
});

function area(attributes: string): HTMLElement {
  const holder = document.createElement('div');
  holder.dataset.area = '';
  holder.innerHTML = `<div ${attributes}><span>here</span></div>`;
  document.body.append(holder);
  return holder.querySelector('span')!;
}

function rightClick(element: Element) {
  element.dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true, clientX: 40, clientY: 40 }));
  flushSync();
}

const shownMenu = () => document.querySelector<HTMLElement>('[data-kestry-app-menu]');
// an entry by its label (the badge and the shortcut follow it)
const entry = (label: string) =>
  [...document.querySelectorAll<HTMLElement>('[data-kestry-app-menu] [role^="menuitem"]')].find(
    (e) => e.querySelector('.truncate')?.textContent?.trim() === label,
  );

describe('the application menu', () => {
  it('shows the area\'s entries, the unbuilt dialogs disabled, and closes on Escape', () => {
    rightClick(area('data-sidebar="left"'));
    expect(shownMenu()?.getAttribute('aria-label')).toBe('Navigation');
    expect([entry('Settings')?.getAttribute('aria-disabled'), entry('New Workspace...')?.getAttribute('aria-disabled')]).toEqual([
      'true',
      null,
    ]);
    entry('Settings')!.click();
    expect(workspace.dialogs.showSettingsModal).toBe(false);
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }));
    flushSync();
    expect(shownMenu()).toBeNull();
  });

  it('closes before an entry acts', async () => {
    rightClick(area('data-context="tabs-header"'));
    const before = workspace.panes.tabs.length;
    entry('New Tab')!.click();
    flushSync();
    expect(shownMenu()).toBeNull();
    await vi.waitFor(() => expect(workspace.panes.tabs.length).toBe(before + 1));
  });

  it('replaces an open menu on the next right-click, and a press outside closes it', () => {
    rightClick(area('data-context="tabs-header"'));
    rightClick(area('data-kestry-context="home"'));
    expect(document.querySelectorAll('[data-kestry-app-menu]')).toHaveLength(1);
    expect(shownMenu()?.getAttribute('aria-label')).toBe('Home');
    document.body.dispatchEvent(new MouseEvent('mousedown', { bubbles: true }));
    flushSync();
    expect(shownMenu()).toBeNull();
  });

  it('shows nothing while the vault is locked', () => {
    workspace.security.workspaceSecurityStatus = { ...UNLOCKED, isSetup: true, isLocked: true };
    rightClick(area('data-sidebar="left"'));
    expect(shownMenu()).toBeNull();
  });

  it('with a vault set up and open, "Lock Workspace" locks it', async () => {
    const locked = { ...UNLOCKED, isSetup: true, isLocked: true };
    bridge.handle('lock_workspace', () => locked);
    workspace.security.workspaceSecurityStatus = { ...UNLOCKED, isSetup: true };
    rightClick(area('data-sidebar="left"'));
    entry('Lock Workspace')!.click();
    await vi.waitFor(() => expect(workspace.security.isLocked).toBe(true));
  });
});
