// A fake native side for running the interface in a plain browser during development
// (`npm run dev`). Never part of a production build. The query parameter "fake" picks the
// start-up state: "workspace" (default), "onboarding", "locked" or "uninitialized".
import { createFakeBridge, type FakeBridge } from './fake-bridge';
import { createFakeNotes } from './fake-notes';
import type { BootstrapState } from './types';

/** A few tags, so that the sidebar's tag filter has something to show. */
function fakeTags() {
  const tags = [
    { id: 'school', name: 'school', color: '#2A4974', parentId: null, itemCount: 1 },
    { id: 'cs101', name: 'cs101', color: '#2A4974', parentId: 'school', itemCount: 1 },
    { id: 'reading', name: 'reading', color: '#A25847', parentId: null, itemCount: 1 },
  ];
  const tagged: Record<string, Array<{ itemId: string; itemType: string }>> = {
    cs101: [{ itemId: 'Projects/Roadmap', itemType: 'page' }],
    reading: [{ itemId: 'Welcome', itemType: 'page' }],
  };
  return {
    get_tags: () => tags,
    create_tag: ({ payload }: Record<string, unknown>) => {
      const tag = { itemCount: 0, parentId: null, ...(payload as Record<string, unknown>) } as (typeof tags)[number];
      tags.push(tag);
      return tag;
    },
    delete_tag: ({ id }: Record<string, unknown>) => {
      tags.splice(tags.findIndex((t) => t.id === id), 1);
      return null;
    },
    get_tagged_items: ({ tagId }: Record<string, unknown>) => tagged[String(tagId)] ?? [],
  };
}

export function installBrowserBridge(scenario = new URLSearchParams(location.search).get('fake') ?? 'workspace'): FakeBridge {
  const workspacePath = '/home/demo/Kestry';
  const locked = scenario === 'locked';
  const bootstrap: BootstrapState = {
    authStatus: {
      isSetup: locked,
      isLocked: locked,
      authMode: 'single',
      selectedAuthTypes: locked ? ['password'] : [],
      hasPassword: locked,
      hasBiometrics: false,
      hasPasskey: false,
      biometricsAvailable: false,
      passkeyAvailable: false,
      lockOnLaunch: locked,
      autoLockMinutes: 15,
    },
    settings: {
      workspacePath: scenario === 'onboarding' ? null : workspacePath,
      hasCompletedOnboarding: scenario !== 'onboarding',
      networkProhibited: true,
    },
    tree: null,
    userProfile: { firstName: 'Demo' },
    isWorkspaceInitialized: scenario !== 'uninitialized',
  };
  const notes = createFakeNotes({
    pages: { Welcome: '# Welcome to Kestry', 'Projects/Roadmap': '', 'Projects/Ideas': '', 'Journal/2024/March': '' },
  });
  const bridge = createFakeBridge({
    ...notes.handlers,
    ...fakeTags(),
    get_bootstrap_state: () => ({ ...bootstrap, tree: notes.tree() }),
    get_workspace_path: () => workspacePath,
    is_workspace_initialized: () => scenario !== 'uninitialized',
    get_settings: () => bootstrap.settings,
    validate_workspace_path: ({ path }) => path,
    initialize_workspace: () => null,
    initialize_new_workspace: () => null,
    check_workspace_folder_status: () => ({ exists: false, isEmpty: true, hasKestry: false }),
    select_workspace_folder: () => null,
    select_parent_directory: () => null,
    get_default_parent_directory: () => '/home/demo/Documents',
    get_default_workspace_path: () => '/home/demo/Documents/kestry-workspace',
    create_workspace_at_path: ({ parentDirectory, workspaceName }) => `${parentDirectory}/${workspaceName}`,
    save_settings: () => null,
    get_system_theme: () => (matchMedia('(prefers-color-scheme: dark)').matches ? 'dark' : 'light'),
    get_app_version: () => __KESTRY_VERSION__,
    close_splashscreen: () => null,
    set_window_title: () => null,
    get_pending_notifications: () => [],
    get_scoped_tasks: () => [],
    get_scoped_events: () => [],
    get_scope_tree: () => [],
    get_calendars: () => [{ id: 'default', name: 'Personal', color: '#7a2048', isVisible: true }],
    get_ai_status: () => ({ oskelAvailable: false, tovalAvailable: false, networkProhibited: true }),
    check_network_connectivity: () => false,
    close_app: () => {
      console.info('[browser bridge] close_app');
      return new Promise(() => {});
    },
  });
  window.__kestryBridge = bridge;
  console.info(`[browser bridge] fake native side, scenario "${scenario}"`);
  return bridge;
}
