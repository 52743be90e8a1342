import { describe, expect, it } from 'vitest';
import { quietStoreTests, runningStore } from './store-fixture';

quietStoreTests();

describe('onboarding', () => {
  it('skipping creates the workspace at the default folder with both personas off and the network prohibited', async () => {
    const { store, argsOf } = await runningStore({
      commands: { get_default_workspace_path: () => '/home/ann/Documents/kestry-workspace', initialize_new_workspace: () => null },
    });
    await store.onboarding.skipOnboarding();
    expect(argsOf('initialize_new_workspace')[0]).toEqual({
      workspacePath: '/home/ann/Documents/kestry-workspace',
      vaultPath: '/home/ann/Documents/kestry-workspace',
    });
    expect(argsOf('save_settings').map((a) => a.settings)).toContainEqual(
      expect.objectContaining({
        hasCompletedOnboarding: true,
        networkProhibited: true,
        autoUpdatesEnabled: false,
        enabledModels: expect.objectContaining({ oskel: false, toval: false }),
      }),
    );
    expect([store.onboarding.hasCompletedOnboarding, store.settings.isNetworkCut, store.session.isWorkspaceReady]).toEqual([true, true, true]);
  });
});
