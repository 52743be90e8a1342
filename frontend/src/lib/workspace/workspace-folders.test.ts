import { afterEach, describe, expect, it, vi } from 'vitest';
import { dialogs } from '$lib/stores/dialog-queue.svelte';
import { quietStoreTests, runningStore } from './store-fixture';

quietStoreTests();
afterEach(() => {
  while (dialogs.active) dialogs.handleCancel();
});

type Status = { exists: boolean; isEmpty: boolean; hasKestry: boolean };

async function creating(status: Status) {
  const running = await runningStore({
    commands: {
      check_workspace_folder_status: () => status,
      create_workspace_at_path: ({ parentDirectory, workspaceName }) => `${parentDirectory}/${workspaceName}`,
    },
  });
  const result = running.store.folders.createNewWorkspaceAtPath('/home/ann/Documents', 'Bo:ok?s');
  return { ...running, result };
}

describe('creating a workspace', () => {
  it('asks nothing for an empty folder, creates it without the forbidden characters and switches to it', async () => {
    const { store, result, argsOf } = await creating({ exists: false, isEmpty: true, hasKestry: false });
    expect(await result).toBe('/home/ann/Documents/Books');
    expect(argsOf('create_workspace_at_path')[0]).toEqual({ parentDirectory: '/home/ann/Documents', workspaceName: 'Books' });
    expect([store.session.workspacePath, store.session.isWorkspaceReady, store.settings.markdownGenerationFrequency]).toEqual([
      '/home/ann/Documents/Books',
      true,
      'none',
    ]);
  });

  it.each([
    [
      'a folder with a workspace',
      { exists: true, isEmpty: false, hasKestry: true },
      'Existing Workspace Found',
      'The folder "/home/ann/Documents/Books" already contains a Kestry workspace. Would you like to open it instead?',
      'A Kestry workspace already exists at this location. Please choose a different name or folder.',
    ],
    [
      'a folder with other files',
      { exists: true, isEmpty: false, hasKestry: false },
      'Existing Files in Folder',
      'The selected folder "/home/ann/Documents/Books" contains existing files.',
      'Workspace creation cancelled.',
    ],
  ])('asks about %s; declining creates nothing', async (_case, status, title, message, refusal) => {
    const { result, commands } = await creating(status);
    await vi.waitFor(() => expect(dialogs.active?.title).toBe(title));
    expect(dialogs.active?.message).toBe(message);
    dialogs.handleCancel();
    await expect(result).rejects.toThrow(refusal);
    expect(commands()).not.toContain('create_workspace_at_path');
  });

  it('opens the workspace already in the folder when asked to', async () => {
    const { store, result, commands } = await creating({ exists: true, isEmpty: false, hasKestry: true });
    store.dialogs.showCreateWorkspaceModal = true;
    await vi.waitFor(() => expect(dialogs.active).not.toBeNull());
    dialogs.handleConfirm();
    expect(await result).toBe('/home/ann/Documents/Books');
    expect([store.session.workspacePath, store.dialogs.showCreateWorkspaceModal]).toEqual(['/home/ann/Documents/Books', false]);
    expect(commands()).not.toContain('create_workspace_at_path');
  });
});

describe('switching workspaces', () => {
  it('writes the edits of the workspace being left before the native side moves on', async () => {
    const { store, commands } = await runningStore({ pages: { Plan: 'old' } });
    await store.notes.updateDocument('Plan', { content: 'left behind' });
    await store.folders.switchWorkspace('/home/ann/Other/.kestry/');
    const order = commands();
    expect(order.lastIndexOf('save_note')).toBeLessThan(order.indexOf('initialize_workspace'));
    expect([store.session.workspacePath, store.notes.hasPendingSaves(), store.panes.activePath]).toEqual(['/home/ann/Other', false, ['__home__']]);
  });

  it('prompts for a folder without a workspace and can return to the previous one', async () => {
    const { store, bridge } = await runningStore({
      commands: { is_workspace_initialized: ({ workspacePath }) => workspacePath === '/home/ann/Notes' },
    });
    bridge.handle('select_workspace_folder', () => '/home/ann/Empty');
    await expect(store.folders.selectExistingWorkspacePath()).rejects.toThrow(
      'The folder "/home/ann/Empty" is not a Kestry workspace. Create a new workspace or select a different folder.',
    );
    await store.folders.switchWorkspace('/home/ann/Empty');
    expect(store.folders).toMatchObject({ showUninitializedModal: true, uninitializedContext: 'change' });
    expect(store.session).toMatchObject({ previousValidWorkspacePath: '/home/ann/Notes', isWorkspaceReady: false });
    await store.folders.closeUninitializedModal();
    expect([store.folders.showUninitializedModal, store.session.isWorkspaceReady, store.session.workspacePath]).toEqual([false, true, '/home/ann/Notes']);
  });
});
