import { afterEach, describe, expect, it, vi } from 'vitest';
import { createFakeBridge, type FakeBridge } from '$lib/client/fake-bridge';
import { kestryAPI } from '$lib/client/kestry-api';
import type { BootstrapState, SecurityStatus } from '$lib/client/types';
import { WorkspaceStore } from './workspace-store';
import { UNLOCKED, quietStoreTests } from './store-fixture';

const unlocked: SecurityStatus = { ...UNLOCKED, autoLockMinutes: 10 };

function bootstrap(overrides: Partial<BootstrapState> = {}, settings: Record<string, unknown> = {}): BootstrapState {
  return {
    authStatus: unlocked,
    settings: { workspacePath: '/home/ann/Notes', hasCompletedOnboarding: true, ...settings },
    tree: ['Welcome', ['Projects', 'Plan']],
    userProfile: { firstName: '  Ann ' },
    isWorkspaceInitialized: true,
    ...overrides,
  };
}

let bridge: FakeBridge;
const logged = quietStoreTests();

function start(state: BootstrapState | (() => never), commands: Record<string, (args: Record<string, unknown>) => unknown> = {}) {
  bridge = createFakeBridge({
    get_bootstrap_state: typeof state === 'function' ? state : () => state,
    get_workspace_tree: () => ['Welcome'],
    get_scoped_tasks: () => [],
    get_scoped_events: () => [],
    get_scope_tree: () => [],
    get_calendars: () => [{ id: 'default' }],
    save_settings: () => null,
    create_note: () => null,
    is_workspace_initialized: () => true,
    ...commands,
  });
  window.__kestryBridge = bridge;
  return new WorkspaceStore();
}

const commandNames = () => bridge.commandNames();
// Past the frame after the start and the timeout it sets.
const afterFirstFrames = () => new Promise((resolve) => setTimeout(resolve, 100));
// A start's planner load comes a frame later: it goes to its own test's bridge.
afterEach(afterFirstFrames);

describe('start-up outcomes', () => {
  it('loads an unlocked workspace from the bootstrap state', async () => {
    const store = start(bootstrap());
    await store.lifecycle.initWorkspace();
    expect(store.session).toMatchObject({
      isWorkspaceReady: true,
      isAppReady: true,
      isLoading: false,
      workspacePath: '/home/ann/Notes',
      previousValidWorkspacePath: '/home/ann/Notes',
      username: 'Ann',
    });
    expect(store.security.autoLockMinutes).toBe(10);
    expect([store.dialogs.showOnboarding, store.folders.showUninitializedModal]).toEqual([false, false]);
    expect(store.tree.entries).toEqual(['Welcome', ['Projects', 'Plan']]);
    expect(store.panes.activePath).toEqual(['__home__']);
    expect(localStorage.getItem('kestry_workspace_security_setup')).toBe('false');
    expect(commandNames()).not.toContain('get_workspace_tree');
    await vi.waitFor(() => expect(store.planner.calendars).toEqual([{ id: 'default' }]));
  });

  it('runs once', async () => {
    const store = start(bootstrap());
    await Promise.all([store.lifecycle.initWorkspace(), store.lifecycle.initWorkspace()]);
    await store.lifecycle.initWorkspace();
    expect(commandNames().filter((n) => n === 'get_bootstrap_state')).toHaveLength(1);
  });

  it('shows onboarding on a first run and still wires the flush on close', async () => {
    const store = start(bootstrap({}, { workspacePath: null, hasCompletedOnboarding: false }));
    const flush = vi.spyOn(store.notes, 'flushAllPendingSaves');
    await store.lifecycle.initWorkspace();
    expect([store.dialogs.showOnboarding, store.session.isWorkspaceReady, store.session.isAppReady]).toEqual([true, false, true]);
    expect(localStorage.getItem('kestry_has_completed_onboarding')).toBe('false');
    bridge.handle('close_app', () => new Promise(() => {}));
    void kestryAPI.appClose();
    await vi.waitFor(() => expect(commandNames()).toContain('close_app'));
    expect(flush).toHaveBeenCalled();
  });

  it.each([
    ['no workspace is configured', bootstrap({}, { workspacePath: null }), ''],
    ['the folder is not initialised', bootstrap({ isWorkspaceInitialized: false }), '/home/ann/Notes'],
  ])('prompts for a folder when %s', async (_case, state, prompted) => {
    const store = start(state);
    await store.lifecycle.initWorkspace();
    expect(store.folders).toMatchObject({ showUninitializedModal: true, uninitializedPath: prompted, uninitializedContext: 'startup' });
    expect(store.session.isWorkspaceReady).toBe(false);
  });

  it.each([
    ['onboarding', bootstrap({}, { workspacePath: null, hasCompletedOnboarding: false }), 'Kestry'],
    ['the lock screen', bootstrap({ authStatus: { ...unlocked, isSetup: true, isLocked: true } }), 'Kestry'],
    ['the folder prompt', bootstrap({ isWorkspaceInitialized: false }), 'Kestry'],
    ['the Home page', bootstrap(), 'Home'],
  ])('titles the window while %s fills it', async (_case, state, title) => {
    const store = start(state);
    await store.lifecycle.initWorkspace();
    expect(store.panes.currentPageTitle).toBe(title);
  });

  it('loads nothing behind a locked vault', async () => {
    const store = start(bootstrap({ authStatus: { ...unlocked, isSetup: true, isLocked: true } }));
    await store.lifecycle.initWorkspace();
    await afterFirstFrames();
    expect(store.session.isWorkspaceReady).toBe(true);
    expect(store.tree.entries).toEqual([]);
    expect(commandNames()).not.toContain('get_scoped_tasks');
    expect(localStorage.getItem('kestry_workspace_security_setup')).toBe('true');
  });

  it('asks for the planner lists only after the main screen has had its frame, and for the scope tree once something reads it', async () => {
    const tree = [{ id: 'Welcome', title: 'Welcome', nodeType: 'page', taskCount: 0, children: [] }];
    const store = start(bootstrap(), { get_scope_tree: () => tree });
    const scopeTrees = () => commandNames().filter((n) => n === 'get_scope_tree').length;
    await store.lifecycle.initWorkspace();
    expect(commandNames().filter((n) => n.startsWith('get_scope'))).toEqual([]);
    await vi.waitFor(() => expect(store.planner.isScopedDataLoaded).toBe(true));
    expect(scopeTrees()).toBe(0);
    expect(store.planner.readScopeTree()).toEqual([]);
    expect(store.pages.resolveNotePath('welcome')).toEqual(['Welcome']);
    await store.planner.wantScopeTree();
    expect([store.planner.readScopeTree(), scopeTrees()]).toEqual([tree, 1]);
    await store.planner.loadScopedData();
    expect(scopeTrees()).toBe(2);
  });

  it('gives a view that asks for the planner lists before that frame the start\'s load, and loads afresh for a workspace loaded again', async () => {
    const store = start(bootstrap());
    await store.lifecycle.initWorkspace();
    await store.planner.ensureScopedData();
    expect(store.planner.isScopedDataLoaded).toBe(true);
    await afterFirstFrames();
    expect(commandNames().filter((n) => n === 'get_scoped_tasks')).toHaveLength(1);
    await store.planner.ensureScopedData();
    await store.lifecycle.loadWorkspaceData('/home/ann/Notes', ['Welcome']);
    await store.planner.ensureScopedData();
    await afterFirstFrames();
    expect(commandNames().filter((n) => n === 'get_scoped_tasks')).toHaveLength(2);
  });

  it('creates a Welcome page in an empty workspace', async () => {
    const store = start(bootstrap({ tree: [] }));
    await store.lifecycle.initWorkspace();
    expect(bridge.calls.find((c) => c.name === 'create_note')?.args).toEqual({ relativePath: 'Welcome', isFolder: false });
    expect(store.tree.entries).toEqual(['Welcome']);
  });

  it('leaves the workspace not ready when the bootstrap fails, and marks the app ready', async () => {
    const store = start(() => {
      throw 'database is busy';
    });
    await store.lifecycle.initWorkspace();
    expect([store.session.isWorkspaceReady, store.session.isAppReady, store.session.isLoading]).toEqual([false, true, false]);
    expect(logged.errors()).toHaveBeenCalledWith('Error initializing workspace:', 'database is busy');
    expect(bridge.isReady()).toBe(true);
  });

  it('takes the workspace favourites from the settings when none are stored', async () => {
    const store = start(bootstrap({ tree: ['Welcome', 'Plan'] }, { favorites: ['Plan', 'Gone'] }));
    await store.lifecycle.initWorkspace();
    expect(store.favorites.list).toEqual(['Plan']);
    expect(store.favorites.displayed).toEqual(['Plan']);
  });

  it.each([
    [20, 'home'],
    [10, 'restored'],
  ])('with a 15-minute timeout and the last activity %d minutes ago, start-up is %s', async (minutes, outcome) => {
    localStorage.setItem('kestry_startup_behavior', 'timeout');
    localStorage.setItem('kestry_last_activity_timestamp', String(Date.now() - minutes * 60_000));
    localStorage.setItem('kestry_expanded_folders', JSON.stringify({ Projects: true }));
    localStorage.setItem('kestry_last_tabs', JSON.stringify([{ id: 't1', path: ['Projects', 'Plan'] }]));
    localStorage.setItem('kestry_last_active_path', 'Projects/Plan');
    const store = start(bootstrap());
    await store.lifecycle.initWorkspace();
    expect(store.tree.expandedFolders).toEqual({ Projects: outcome !== 'home' });
    expect(store.panes.activePath).toEqual(outcome === 'home' ? ['__home__'] : ['Projects', 'Plan']);
  });
});

describe('run-long wiring', () => {
  async function running() {
    const store = start(bootstrap());
    await store.lifecycle.initWorkspace();
    expect(bridge.isReady()).toBe(true);
    return store;
  }

  it('treats a change for the same folder written differently as this workspace', async () => {
    const store = await running();
    bridge.emit('workspace-changed', { workspacePath: '/HOME/ann/Notes/', tree: ['Welcome', 'New'], isInitialized: true });
    await vi.waitFor(() => expect(store.tree.entries).toEqual(['Welcome', 'New']));
    expect(commandNames()).not.toContain('validate_workspace_path');
  });

  it('reads the tree again when the native side added pages to it', async () => {
    const store = await running();
    bridge.handle('get_workspace_tree', () => ['Welcome', 'Added']);
    bridge.emit('kestry-tree-changed', null);
    await vi.waitFor(() => expect(store.tree.entries).toEqual(['Welcome', 'Added']));
  });

  it('purges the session when the workspace folder vanishes', async () => {
    const store = await running();
    localStorage.setItem('kestry_last_tabs', '[]');
    store.notes.pendingSaves.set('Plan', { content: 'x', title: 'Plan', coverWidth: 'contained' });
    bridge.emit('workspace-invalidated', { workspacePath: '/home/ann/Notes', exists: false, hasKestry: false });
    expect(store.session).toMatchObject({ workspacePath: null, isWorkspaceReady: false });
    expect(store.folders).toMatchObject({ showUninitializedModal: true, uninitializedPath: '/home/ann/Notes' });
    expect(store.tree.entries).toEqual([]);
    expect(store.notes.pendingSaves.size).toBe(0);
    expect(localStorage.getItem('kestry_last_tabs')).toBeNull();
    expect(bridge.calls.filter((c) => c.name === 'save_settings').at(-1)?.args).toEqual({
      settings: { workspacePath: null, favorites: [] },
    });
    expect(commandNames()).not.toContain('save_note');
  });

  it('takes network-isolation statuses, and their cut flag only when they carry one', async () => {
    const store = await running();
    bridge.emit('kestry-network-security-status', { statusLevel: 'secure', isNetworkCutEnforced: true });
    expect([store.settings.networkSecurity.statusLevel, store.settings.isNetworkCut]).toEqual(['secure', true]);
    bridge.emit('kestry-network-security-status', { statusLevel: 'notice' });
    expect([store.settings.networkSecurity.statusLevel, store.settings.isNetworkCut]).toEqual(['notice', true]);
  });

  it('keeps a lock screen when the vault status cannot be read', async () => {
    const store = start(bootstrap({ authStatus: { ...unlocked, isSetup: true, isLocked: true } }));
    await store.lifecycle.initWorkspace();
    const status = await store.security.refreshWorkspaceSecurityStatus();
    expect(status).toMatchObject({ isSetup: true, isLocked: true });
    expect(store.security.workspaceSecurityStatus).toMatchObject({ isSetup: true, isLocked: true });
  });
});
