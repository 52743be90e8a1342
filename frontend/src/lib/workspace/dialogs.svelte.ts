// The large dialogs the main frame hosts: which one is open, what it was opened with, and the
// hand-off of a request to the inline writer. Only a dialog the frame can load may open: a flag
// set for one it cannot draw would hold every shortcut back with nothing on screen to close.

/** The hosted dialogs, by the name of the component that draws each. */
export type HostedDialogName =
  | 'PrintExportModal'
  | 'ImageLibraryModal'
  | 'SettingsModal'
  | 'ImporterModal'
  | 'FeedbackModal'
  | 'CreateWorkspaceModal'
  | 'TaskDetailsModal'
  | 'EventDetailsModal'
  | 'OmnisearchModal';

export class HostedDialogs {
  /** the dialogs the main frame can load; the others' openers answer false */
  private registered = $state<ReadonlySet<string>>(new Set());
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

  register(names: Iterable<string>): void {
    this.registered = new Set([...this.registered, ...names]);
  }

  /** Whether the dialog can be shown; a caller draws its opener disabled when it cannot. */
  canOpen(name: HostedDialogName): boolean {
    return this.registered.has(name);
  }

  openPrintModal(): boolean {
    if (!this.canOpen('PrintExportModal')) return false;
    this.showPrintModal = true;
    return true;
  }

  openSettings(tab = 'general'): boolean {
    if (!this.canOpen('SettingsModal')) return false;
    this.migrationReturnToSettings = false;
    this.settingsInitialTab = tab;
    this.showSettingsModal = true;
    return true;
  }

  closeSettings(): void {
    this.showSettingsModal = false;
  }

  openMigration(options: { fromSettings?: boolean } = {}): boolean {
    if (!this.canOpen('ImporterModal')) return false;
    if (options.fromSettings === true) {
      this.migrationReturnToSettings = true;
      this.showSettingsModal = false;
    }
    this.showMigrationModal = true;
    return true;
  }

  closeMigration(): void {
    this.showMigrationModal = false;
    if (this.migrationReturnToSettings) {
      this.migrationReturnToSettings = false;
      this.settingsInitialTab = 'editor-workspace';
      this.showSettingsModal = true;
    }
  }

  openImageModal(callback: ((image: unknown) => void) | null = null): boolean {
    if (!this.canOpen('ImageLibraryModal')) return false;
    this.imageModalCallback = callback;
    this.showImageModal = true;
    return true;
  }

  closeImageModal(): void {
    this.showImageModal = false;
    this.imageModalCallback = null;
  }

  openTaskModal(id: string | null = null): boolean {
    if (!this.canOpen('TaskDetailsModal')) return false;
    this.activeTaskModalId = id;
    this.showTaskModal = true;
    return true;
  }

  closeTaskModal(): void {
    this.showTaskModal = false;
    this.activeTaskModalId = null;
  }

  openEventModal(id: string | null = null): boolean {
    if (!this.canOpen('EventDetailsModal')) return false;
    this.activeEventModalId = id;
    this.showEventModal = true;
    return true;
  }

  closeEventModal(): void {
    this.showEventModal = false;
    this.activeEventModalId = null;
  }

  openFeedbackModal(): boolean {
    if (!this.canOpen('FeedbackModal')) return false;
    this.showFeedbackModal = true;
    return true;
  }

  closeFeedbackModal(): void {
    this.showFeedbackModal = false;
  }

  openCreateWorkspaceModal(): boolean {
    if (!this.canOpen('CreateWorkspaceModal')) return false;
    this.showCreateWorkspaceModal = true;
    return true;
  }

  closeCreateWorkspaceModal(): void {
    this.showCreateWorkspaceModal = false;
  }

  delegateToToval(request: unknown): void {
    this.pendingTovalDelegation = request;
  }
}
