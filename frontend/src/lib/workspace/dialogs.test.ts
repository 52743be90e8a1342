import { describe, expect, it } from 'vitest';
import { HostedDialogs } from './dialogs.svelte';

describe('hosted dialogs', () => {
  it('derives the open-dialog flag', () => {
    const dialogs = new HostedDialogs();
    expect(dialogs.isAnyModalOpen).toBe(false);
    dialogs.openTaskModal('t1');
    expect(dialogs.isAnyModalOpen).toBe(true);
    dialogs.closeTaskModal();
    expect(dialogs.activeTaskModalId).toBeNull();
  });

  it('reopens the settings after an import started from them', () => {
    const dialogs = new HostedDialogs();
    dialogs.openSettings('general');
    dialogs.openMigration({ fromSettings: true });
    expect([dialogs.showSettingsModal, dialogs.showMigrationModal]).toEqual([false, true]);
    dialogs.closeMigration();
    expect([dialogs.showSettingsModal, dialogs.settingsInitialTab]).toEqual([true, 'editor-workspace']);
  });
});
