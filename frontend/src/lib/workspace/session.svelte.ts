// Which workspace folder is open and how far the interface has come: the folder (and the last
// one known to be valid, to go back to), whether the workspace and the application are ready,
// whether a start-up or a switch is loading, and the user's name.
export class WorkspaceSession {
  workspacePath = $state<string | null>(null);
  previousValidWorkspacePath = $state<string | null>(null);
  isWorkspaceReady = $state(false);
  isAppReady = $state(false);
  isLoading = $state(true);
  username = $state('');

  // Older names kept by the screens.
  get vaultPath() {
    return this.workspacePath;
  }
  set vaultPath(value: string | null) {
    this.workspacePath = value;
  }
  get previousValidVaultPath() {
    return this.previousValidWorkspacePath;
  }
  set previousValidVaultPath(value: string | null) {
    this.previousValidWorkspacePath = value;
  }
}
