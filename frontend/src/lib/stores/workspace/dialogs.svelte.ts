// The flags and values of the large dialogs the main frame hosts, temporary page titles, the
// hand-off to the inline writer and the theme.
import { setMode } from 'mode-watcher';
import { WorkspaceLayout } from './layout.svelte';

export abstract class WorkspaceDialogs extends WorkspaceLayout {
  openSettings(tab = 'general'): void {
    this.migrationReturnToSettings = false;
    this.settingsInitialTab = tab;
    this.showSettingsModal = true;
  }

  closeSettings(): void {
    this.showSettingsModal = false;
  }

  openMigration(options: { fromSettings?: boolean } = {}): void {
    if (options.fromSettings === true) {
      this.migrationReturnToSettings = true;
      this.showSettingsModal = false;
    }
    this.showMigrationModal = true;
  }

  closeMigration(): void {
    this.showMigrationModal = false;
    if (this.migrationReturnToSettings) {
      this.migrationReturnToSettings = false;
      this.settingsInitialTab = 'editor-workspace';
      this.showSettingsModal = true;
    }
  }

  openImageModal(callback: ((image: unknown) => void) | null = null): void {
    this.imageModalCallback = callback;
    this.showImageModal = true;
  }

  closeImageModal(): void {
    this.showImageModal = false;
    this.imageModalCallback = null;
  }

  openTaskModal(id: string | null = null): void {
    this.activeTaskModalId = id;
    this.showTaskModal = true;
  }

  closeTaskModal(): void {
    this.showTaskModal = false;
    this.activeTaskModalId = null;
  }

  openEventModal(id: string | null = null): void {
    this.activeEventModalId = id;
    this.showEventModal = true;
  }

  closeEventModal(): void {
    this.showEventModal = false;
    this.activeEventModalId = null;
  }

  openFeedbackModal(): void {
    this.showFeedbackModal = true;
  }

  closeFeedbackModal(): void {
    this.showFeedbackModal = false;
  }

  openCreateWorkspaceModal(): void {
    this.showCreateWorkspaceModal = true;
  }

  closeCreateWorkspaceModal(): void {
    this.showCreateWorkspaceModal = false;
  }

  setTemporaryTitle(pageId: string, title: string): void {
    this.temporaryTitles = { ...this.temporaryTitles, [pageId]: title };
  }

  clearTemporaryTitle(pageId: string): void {
    const { [pageId]: _dropped, ...rest } = this.temporaryTitles;
    this.temporaryTitles = rest;
  }

  delegateToToval(request: unknown): void {
    this.pendingTovalDelegation = request;
  }

  /** Switches the stored theme mode between light and dark, from the theme now shown. */
  toggleTheme(): void {
    setMode(this.theme === 'dark' ? 'light' : 'dark');
  }

  applyTheme(): void {
    if (typeof document === 'undefined') return;
    document.documentElement.classList.toggle('dark', this.theme === 'dark');
  }
}
