import { describe, expect, it, vi } from 'vitest';
import type { CommandHandler } from '$lib/client/fake-bridge';
import { dialogs } from '$lib/stores/dialog-queue.svelte';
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
    const saved = argsOf('save_settings').map((a) => a.settings as Record<string, unknown>);
    expect(saved).toContainEqual(
      expect.objectContaining({
        hasCompletedOnboarding: true,
        networkProhibited: true,
        autoUpdatesEnabled: false,
        enabledModels: expect.objectContaining({ oskel: false, toval: false }),
      }),
    );
    // The native side refuses a path under both of its names in one save.
    expect(saved.filter((s) => 'vaultPath' in s && 'workspacePath' in s)).toEqual([]);
    expect([store.onboarding.hasCompletedOnboarding, store.settings.isNetworkCut, store.session.isWorkspaceReady]).toEqual([true, true, true]);
  });
});

describe('onboarding with encryption', () => {
  const SECURITY = { authMode: 'single', authTypes: ['password'], masterPassword: 'long enough', lockOnLaunch: true, autoLockMinutes: 15 };
  const SECURED = { isSetup: true, isLocked: false, authMode: 'single', selectedAuthTypes: ['password'], hasPassword: true };

  it.each([
    ['a vault that is set up completes', () => SECURED, true],
    ['a set-up that fails stays open, with its reason', () => Promise.reject(new Error('Could not derive the key')), false],
    ['a set-up answering no vault stays open', () => ({ ...SECURED, isSetup: false }), false],
  ])('%s', async (_case, setup, completes) => {
    const { store, commands } = await runningStore({
      settings: { workspacePath: null, hasCompletedOnboarding: false },
      commands: { initialize_new_workspace: () => null, setup_workspace_advanced: setup, complete_onboarding: () => null },
    });
    store.dialogs.showOnboarding = true;
    const done = store.onboarding.completeOnboardingFlow({ workspacePath: '/home/ann/Documents/Vaulted', security: SECURITY });
    if (completes) await done;
    else await expect(done).rejects.toThrow(/Could not derive the key|Failed to secure workspace/);
    expect([store.onboarding.hasCompletedOnboarding, store.dialogs.showOnboarding, commands().includes('complete_onboarding')]).toEqual([
      completes,
      !completes,
      completes,
    ]);
  });
});

describe("setting up the wizard's folder", () => {
  const BOOKS = '/home/ann/Documents/Books';
  type Status = { exists: boolean; isEmpty: boolean; hasKestry: boolean };
  async function preparing(status: Status, commands: Record<string, CommandHandler> = {}) {
    const running = await runningStore({
      settings: { workspacePath: null, hasCompletedOnboarding: false },
      commands: { check_workspace_folder_status: () => status, initialize_new_workspace: () => null, ...commands },
    });
    return { ...running, result: running.store.onboarding.prepareWorkspaceFolder(`${BOOKS}/`) };
  }

  it.each([
    ['an empty folder', { exists: false, isEmpty: true, hasKestry: false }, null, true, 'ready'],
    [
      'a folder with a workspace',
      { exists: true, isEmpty: false, hasKestry: true },
      ['Existing Workspace Found', `The folder "${BOOKS}/" already contains an existing Kestry workspace. Would you like to use this workspace?`, 'Use Workspace', 'Choose Another'],
      false,
      'declined',
    ],
    [
      'a folder with other files',
      { exists: true, isEmpty: false, hasKestry: false },
      ['Existing Files in Folder', `The selected folder "${BOOKS}/" contains existing files.`, 'Initialize Here', 'Cancel'],
      true,
      'ready',
    ],
  ] as const)('in %s, asks what it must first and sets the folder up only on a yes', async (_case, status, question, answer, kind) => {
    const { store, result, argsOf } = await preparing(status);
    if (question) {
      await vi.waitFor(() => expect(dialogs.active).not.toBeNull());
      const { title, message, confirmText, cancelText } = dialogs.active!;
      expect([title, message, confirmText, cancelText]).toEqual(question);
      if (answer) dialogs.handleConfirm();
      else dialogs.handleCancel();
    }
    expect(await result).toEqual(kind === 'ready' ? { kind, path: BOOKS } : { kind });
    const initialized = argsOf('initialize_new_workspace');
    if (kind === 'ready') {
      expect(initialized).toEqual([{ workspacePath: BOOKS, vaultPath: BOOKS }]);
      expect(argsOf('save_settings').at(-1)).toEqual({ settings: { workspacePath: BOOKS } });
      expect([store.session.workspacePath, store.session.previousValidWorkspacePath]).toEqual([BOOKS, BOOKS]);
    } else {
      expect(initialized).toEqual([]);
      expect(store.session.workspacePath).toBeNull();
    }
    expect(store.dialogs.showOnboarding).toBe(true);
  });

  it.each([
    ['a refused path gives the refusal', { validate_workspace_path: () => Promise.reject('Cannot use /etc as a workspace') }, { kind: 'refused', message: 'Cannot use /etc as a workspace' }],
    ['a folder that cannot be made fails', { initialize_new_workspace: () => Promise.reject('Permission denied') }, { kind: 'failed' }],
  ])('%s', async (_case, commands, outcome) => {
    const { result, argsOf } = await preparing({ exists: false, isEmpty: true, hasKestry: false }, commands);
    expect(await result).toEqual(outcome);
    expect(argsOf('save_settings').map((a) => a.settings)).not.toContainEqual(expect.objectContaining({ workspacePath: BOOKS }));
  });
});
