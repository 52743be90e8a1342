import { describe, expect, it } from 'vitest';
import { HostedDialogs, type HostedDialogName } from './dialogs.svelte';

const withDialogs = (...names: HostedDialogName[]) => {
  const dialogs = new HostedDialogs();
  dialogs.register(names);
  return dialogs;
};

describe('hosted dialogs', () => {
  type Case = [HostedDialogName, (d: HostedDialogs) => boolean, (d: HostedDialogs) => boolean];
  const openers: Case[] = [
    ['PrintExportModal', (d) => d.openPrintModal(), (d) => d.showPrintModal],
    ['SettingsModal', (d) => d.openSettings('tags'), (d) => d.showSettingsModal],
    ['ImageLibraryModal', (d) => d.openImageModal(() => {}), (d) => d.showImageModal],
    ['ImporterModal', (d) => d.openMigration(), (d) => d.showMigrationModal],
    ['FeedbackModal', (d) => d.openFeedbackModal(), (d) => d.showFeedbackModal],
    ['CreateWorkspaceModal', (d) => d.openCreateWorkspaceModal(), (d) => d.showCreateWorkspaceModal],
    ['TaskDetailsModal', (d) => d.openTaskModal('t1'), (d) => d.showTaskModal],
    ['EventDetailsModal', (d) => d.openEventModal('e1'), (d) => d.showEventModal],
  ];

  it.each(openers)('opens %s only once the frame has registered it', (name, open, flag) => {
    const without = withDialogs(...openers.map(([other]) => other).filter((other) => other !== name));
    expect([open(without), flag(without), without.isAnyModalOpen]).toEqual([false, false, false]);
    const registered = withDialogs(name);
    expect([open(registered), flag(registered), registered.isAnyModalOpen]).toEqual([true, true, true]);
  });

  it('derives the open-dialog flag', () => {
    const dialogs = withDialogs('TaskDetailsModal');
    expect(dialogs.isAnyModalOpen).toBe(false);
    dialogs.openTaskModal('t1');
    expect(dialogs.isAnyModalOpen).toBe(true);
    dialogs.closeTaskModal();
    expect(dialogs.activeTaskModalId).toBeNull();
  });

  it('reopens the settings after an import started from them', () => {
    const dialogs = withDialogs('SettingsModal', 'ImporterModal');
    dialogs.openSettings('general');
    dialogs.openMigration({ fromSettings: true });
    expect([dialogs.showSettingsModal, dialogs.showMigrationModal]).toEqual([false, true]);
    dialogs.closeMigration();
    expect([dialogs.showSettingsModal, dialogs.settingsInitialTab]).toEqual([true, 'editor-workspace']);
  });
});
