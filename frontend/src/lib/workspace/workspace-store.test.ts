import { beforeEach, describe, expect, it } from 'vitest';
import { WorkspaceStore } from './workspace-store';

beforeEach(() => localStorage.clear());

describe('stored preferences', () => {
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
});
