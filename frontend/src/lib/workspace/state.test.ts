import { beforeEach, describe, expect, it } from 'vitest';
import { WorkspaceStore } from './workspace-store';
import { cleanWorkspaceSelectedPath, getPageNameFromPath, normalizeWorkspacePath } from './paths';
import { sanitizeCachedAiStatus } from './local-models.svelte';

beforeEach(() => localStorage.clear());

describe('stored preferences', () => {
  it.each([
    ['120', 256],
    ['abc', 256],
    ['500', 500],
    ['160', 160],
    ['501', 256],
  ])('a stored left sidebar width of %j gives %d', (stored, width) => {
    localStorage.setItem('kestry_left_sidebar_width', stored);
    expect(new WorkspaceStore().layout.leftSidebarWidth).toBe(width);
  });

  it('clamps and stores a new sidebar width', () => {
    const store = new WorkspaceStore();
    store.layout.setLeftSidebarWidth(900);
    expect(localStorage.getItem('kestry_left_sidebar_width')).toBe('500');
    store.layout.setToolsWidth(10);
    expect(store.layout.toolsWidth).toBe(180);
    expect(localStorage.getItem('kestry_right_sidebar_width')).toBe('180');
  });

  it('reads the older tool keys', () => {
    localStorage.setItem('kestry_right_sidebar_widgets', JSON.stringify({ schedule: false }));
    localStorage.setItem('kestry_right_sidebar_widget_order', JSON.stringify(['tasks', 'bogus', 'oskel']));
    const store = new WorkspaceStore();
    expect(store.layout.visibleTools.tasks).toBe(false);
    expect('today_events' in store.layout.visibleTools).toBe(false);
    expect('upcoming_events' in store.layout.visibleTools).toBe(false);
    expect(store.layout.toolsOrder.slice(0, 2)).toEqual(['tasks', 'oskel']);
    expect(store.layout.toolsOrder).toHaveLength(7);
  });

  it('brings an older scope record into today’s form', () => {
    localStorage.setItem('kestry_sidebar_scope', JSON.stringify({ nodeId: 'Notes/A', type: 'page', isPinned: false }));
    expect(new WorkspaceStore().scope.sidebarScope).toEqual({
      mode: 'follow_me',
      type: 'page',
      nodeId: 'Notes/A',
      label: 'Workspace',
      isPinned: false,
      manualSelections: { pageIds: ['Notes/A'], folderIds: [], tagIds: [] },
    });
  });

  it('skips values of the wrong shape', () => {
    localStorage.setItem('kestry_hidden_pages', '{not json');
    localStorage.setItem('kestry_network_cut', '"yes"');
    localStorage.setItem('kestry_startup_behavior', 'sometimes');
    localStorage.setItem('kestry_new_page_location', 'moon');
    const store = new WorkspaceStore();
    expect(store.tree.hiddenPages).toEqual([]);
    expect(store.settings.isNetworkCut).toBe(false);
    expect(store.panes.startupBehavior).toBe('remember');
    expect(store.newPages.newPageLocation).toBe('active_folder');
  });

  it('starts the vault as set up and locked until told otherwise', () => {
    expect(new WorkspaceStore().security.workspaceSecurityStatus).toMatchObject({ isSetup: true, isLocked: true });
    localStorage.setItem('kestry_workspace_security_setup', 'false');
    expect(new WorkspaceStore().security.workspaceSecurityStatus.isSetup).toBe(false);
  });

  it('allows tools in views by their rules', () => {
    const store = new WorkspaceStore();
    expect(store.layout.isToolAllowedInView('outline', 'home')).toBe(false);
    expect(store.layout.isToolAllowedInView('outline', 'editor')).toBe(true);
    expect(store.layout.isToolAllowedInView('oskel', 'home')).toBe(true);
    store.layout.setToolContextRule('outline', 'all');
    expect(store.layout.isToolAllowedInView('outline', 'home')).toBe(true);
    store.layout.setToolContextRule('outline', 'tracker');
    expect(store.layout.isToolAllowedInView('outline', 'home')).toBe(false);
    expect(JSON.parse(localStorage.getItem('kestry_tools_context_rules')!).outline).toBe('tracker');
  });

  it('counts a cached persona as installed only with a real file size', () => {
    expect(
      sanitizeCachedAiStatus({ oskelAvailable: true, oskelSizeBytes: 512, tovalAvailable: true, tovalSizeBytes: 4096 }),
    ).toEqual({ oskelAvailable: false, tovalAvailable: true, tovalSizeBytes: 4096, networkProhibited: false });
  });

  it('derives the open-dialog flag and the installed personas', () => {
    const store = new WorkspaceStore();
    expect(store.dialogs.isAnyModalOpen).toBe(false);
    store.dialogs.openTaskModal('t1');
    expect(store.dialogs.isAnyModalOpen).toBe(true);
    store.dialogs.closeTaskModal();
    expect(store.dialogs.activeTaskModalId).toBeNull();
    store.models.aiStatus = { oskelAvailable: true, tovalAvailable: true, networkProhibited: false };
    store.models.enabledModels = { ...store.models.enabledModels, toval: false };
    expect([store.models.isOskelInstalled, store.models.isTovalInstalled, store.models.canUseLocalAi]).toEqual([true, false, true]);
  });

  it('reopens the settings after an import started from them', () => {
    const store = new WorkspaceStore();
    store.dialogs.openSettings('general');
    store.dialogs.openMigration({ fromSettings: true });
    expect([store.dialogs.showSettingsModal, store.dialogs.showMigrationModal]).toEqual([false, true]);
    store.dialogs.closeMigration();
    expect([store.dialogs.showSettingsModal, store.dialogs.settingsInitialTab]).toEqual([true, 'editor-workspace']);
  });
});

describe('path helpers', () => {
  it.each([
    ['C:\\Work\\Notes\\', 'c:/work/notes'],
    ['/Home/Ann/Notes//', '/home/ann/notes'],
    ['', ''],
  ])('normalizeWorkspacePath(%j) is %j', (path, expected) => {
    expect(normalizeWorkspacePath(path)).toBe(expected);
  });

  it.each([
    ['  /home/ann/Notes/.kestry/ ', '/home/ann/Notes'],
    ['C:\\Notes\\.kestry', 'C:\\Notes'],
    ['/home/ann/.kestry-notes', '/home/ann/.kestry-notes'],
    [null, ''],
  ])('cleanWorkspaceSelectedPath(%j) is %j', (path, expected) => {
    expect(cleanWorkspaceSelectedPath(path)).toBe(expected);
  });

  it.each([
    ['Notes/Plan.md', 'Plan'],
    [['Notes', 'Plan.MD'], 'Plan'],
    ['__home__', 'Home'],
    [['Notes', ''], 'Home'],
    ['__tracker__', 'Tracker'],
    ['__calendar__', 'Calendar'],
    ['', null],
    ['Notes/ .md', null],
  ])('getPageNameFromPath(%j) is %j', (path, expected) => {
    expect(getPageNameFromPath(path as string)).toBe(expected);
  });
});
