// A fake native side for running the interface in a plain browser during development
// (`npm run dev`). Never part of a production build. The query parameter "fake" picks the
// start-up state: "workspace" (default), "onboarding", "locked" or "uninitialized".
import { createFakeBridge, type FakeBridge } from './fake-bridge';
import type { BootstrapState } from './types';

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
    tree: ['Welcome', ['Projects', 'Roadmap']],
    userProfile: { firstName: 'Demo' },
    isWorkspaceInitialized: scenario !== 'uninitialized',
  };
  const bridge = createFakeBridge({
    get_bootstrap_state: () => bootstrap,
    get_workspace_tree: () => bootstrap.tree,
    get_workspace_path: () => workspacePath,
    is_workspace_initialized: () => scenario !== 'uninitialized',
    get_settings: () => bootstrap.settings,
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
