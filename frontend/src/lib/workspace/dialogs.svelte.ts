// The large dialogs the main frame hosts: which one is open, what it was opened with, and the
// hand-off of a request to the inline writer.
export class HostedDialogs {
  showOnboarding = $state(false);
  showPrintModal = $state(false);
  showSettingsModal = $state(false);
  showImageModal = $state(false);
  showMigrationModal = $state(false);
  showFeedbackModal = $state(false);
  showCreateWorkspaceModal = $state(false);
  showTaskModal = $state(false);
  showEventModal = $state(false);
  migrationReturnToSettings = $state(false);
  settingsInitialTab = $state('general');
  activeTaskModalId = $state<string | null>(null);
  activeEventModalId = $state<string | null>(null);
  imageModalCallback = $state<((image: unknown) => void) | null>(null);
  pendingTovalDelegation = $state<unknown>(null);

  /** The onboarding and the folder prompt fill the window; they are not counted here. */
  readonly isAnyModalOpen = $derived(
    this.showSettingsModal ||
      this.showMigrationModal ||
      this.showFeedbackModal ||
      this.showPrintModal ||
      this.showImageModal ||
      this.showCreateWorkspaceModal ||
      this.showTaskModal ||
      this.showEventModal,
  );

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

  delegateToToval(request: unknown): void {
    this.pendingTovalDelegation = request;
  }
}
