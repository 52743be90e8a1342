// Bringing the interface up: one bootstrap call, the stored settings applied, then onboarding,
// the uninitialised-folder prompt, the lock screen or the workspace itself; and the run-long
// wiring that keeps the store in step with the native side afterwards.
import { releaseNativeEvents } from '$lib/client/bridge';
import { isFallbackStatus } from '$lib/client/fallbacks';
import { kestryAPI } from '$lib/client/kestry-api';
import type { AirGapStatus, AppConfig, SecurityStatus, WorkspaceChange, WorkspaceTree } from '$lib/client/types';
import { isPlainObject, readStored, readStoredJson, removeStored, writeStored } from '../storage';
import { normalizeWorkspacePath } from '$lib/workspace/paths';
import { sanitizeCachedAiStatus } from './state.svelte';
import { HOME_PATH, joinPath } from '$lib/panes/tab-paths';
import { withoutMd } from '$lib/tree/tree-rules';
import { WorkspaceFolders } from './workspace-folders.svelte';

const SESSION_KEYS = [
  'kestry_tabs',
  'kestry_active_tab_id',
  'kestry_last_tabs',
  'kestry_last_active_path',
  'kestry_last_active_tab_id',
  'kestry_last_active_path_right',
  'kestry_last_is_split',
  'kestry_split_tree',
  'kestry_recents',
  'kestry_expanded_folders',
  'kestry_favorites',
  'kestry_workspace_favorites',
];

const PRELOADED_RECENTS = 8;

function usableName(name: unknown): string {
  const trimmed = typeof name === 'string' ? name.trim() : '';
  return trimmed && trimmed.toLowerCase() !== 'user' ? trimmed : '';
}

export function modelDevice(value: unknown): string {
  return value === 'gpu' || value === 'cpu' ? value : 'auto';
}

export abstract class WorkspaceLifecycle extends WorkspaceFolders {
  private wiringInstalled = false;

  async initWorkspace(): Promise<void> {
    if (this.isInitializing || this.isInitialized) return;
    this.isInitializing = true;
    this.isLoading = true;
    this.isCheckingWorkspaceSecurity = true;
    try {
      const bootstrap = await kestryAPI.getBootstrapState();
      const settings: AppConfig = bootstrap?.settings ?? {};
      const cached = sanitizeCachedAiStatus(readStoredJson('kestry_ai_status_cache'));
      if (cached) this.aiStatus = cached;
      if (bootstrap?.authStatus) this.takeSecurityStatus(bootstrap.authStatus);
      this.username = usableName(bootstrap?.userProfile?.firstName) || usableName(settings.username);
      this.applySettings(settings);

      const path = settings.workspacePath || settings.vaultPath || null;
      this.workspacePath = path;
      if (path) {
        const key = normalizeWorkspacePath(path);
        this.markdownGenerationFrequency =
          this.workspaceMarkdownMirroring[key] || settings.markdownGenerationFrequency || 'none';
        const stored = this.workspaceFavorites[key];
        if (!(Array.isArray(stored) && stored.length > 0) && Array.isArray(settings.favorites) && settings.favorites.length > 0) {
          this.workspaceFavorites = { ...this.workspaceFavorites, [key]: [...settings.favorites] };
        }
        this.loadFavoritesForWorkspace(path);
      } else if (Array.isArray(settings.favorites) && settings.favorites.length > 0) {
        this.favorites = [...settings.favorites];
      }

      this.hasCompletedOnboarding =
        typeof settings.hasCompletedOnboarding === 'boolean'
          ? settings.hasCompletedOnboarding
          : readStored('kestry_has_completed_onboarding') === 'true' || !!path;
      writeStored('kestry_has_completed_onboarding', String(this.hasCompletedOnboarding));

      if (!this.hasCompletedOnboarding) {
        this.dialogs.showOnboarding = true;
        this.isWorkspaceReady = false;
      } else if (!path) {
        this.promptUninitializedWorkspace('', 'startup');
      } else if (!bootstrap.isWorkspaceInitialized) {
        this.promptUninitializedWorkspace(path, 'startup');
      } else {
        this.previousValidWorkspacePath = path;
        const status = this.workspaceSecurityStatus;
        // A locked vault loads nothing: the lock screen shows until an unlock loads the workspace.
        if (!status.isSetup || !status.isLocked) await this.loadWorkspaceData(path, bootstrap.tree ?? undefined);
        this.isWorkspaceReady = true;
      }
    } catch (error) {
      console.error('Error initializing workspace:', error);
      this.isWorkspaceReady = false;
    } finally {
      this.isCheckingWorkspaceSecurity = false;
      this.isLoading = false;
      this.isInitializing = false;
      this.isInitialized = true;
      this.isAppReady = true;
      this.installRunLongWiring();
    }
  }

  async loadWorkspaceData(givenPath?: string | null, givenTree?: WorkspaceTree | null): Promise<void> {
    const path = givenPath || (await kestryAPI.getWorkspacePath());
    if (!path) {
      if (this.hasCompletedOnboarding) this.promptUninitializedWorkspace('', 'startup');
      else this.dialogs.showOnboarding = true;
      return;
    }
    this.workspacePath = path;
    this.loadFavoritesForWorkspace(path);
    if (Array.isArray(givenTree)) {
      this.tree = givenTree;
      if (givenTree.length > 0) this.validateFavoritesAgainstTree();
    } else {
      await this.refreshTree();
    }
    if (this.tree.length === 0) {
      // A new workspace starts with a page; the client has logged a failure already.
      await kestryAPI.createNote('Welcome', false).catch(() => {});
      await this.refreshTree();
    }
    this.restoreStartupPage();
    void this.loadScopedData();
    void this.loadCalendars();
    void this.verifyRecents();
    void this.restoreStashedEdits();
  }

  /** Drops recents whose pages are gone and reads the first few of the others ahead. */
  private async verifyRecents(): Promise<void> {
    const recents = this.getRecents();
    removeStored('kestry_recents');
    if (recents.length === 0) return;
    const alive = new Set((await kestryAPI.verifyRecentPages(recents.map(joinPath))).map(withoutMd));
    const kept = recents.filter((path) => alive.has(withoutMd(joinPath(path))) || this.doesItemExistInTree(path));
    this.saveRecents(kept);
    const ahead = kept.filter((path) => path[0] !== HOME_PATH).slice(0, PRELOADED_RECENTS);
    await Promise.allSettled(ahead.map((path) => this.loadNoteContent(joinPath(path))));
  }

  handleWorkspaceMissing(path?: string | null): void {
    console.warn(
      'Kestry: Current workspace path or .kestry folder is missing. Purging session and triggering setup modal.',
    );
    // Nothing is written to a folder that may be gone; the edits wait for it in local storage.
    this.stashPendingSaves();
    for (const timer of this.saveTimeouts.values()) clearTimeout(timer);
    this.saveTimeouts.clear();
    this.pendingSaves.clear();
    this.saveAttempts.clear();
    this.savingPaths = {};
    this.saveErrors = {};
    this.splitTree.reset();
    this.favorites = [];
    this.workspaceFavorites = {};
    this.documents = {};
    this.temporaryTitles = {};
    this.tree = [];
    this.treeSelectedPaths = [];
    this.treeSelectionAnchor = null;
    this.expandedFolders = {};
    this.scopedTasks = [];
    this.scopedEvents = [];
    this.scopeTree = [];
    this.isScopedDataLoaded = false;
    this.calendars = [];
    for (const key of SESSION_KEYS) removeStored(key);
    const prompted = path || this.workspacePath || '';
    this.workspacePath = null;
    this.previousValidWorkspacePath = null;
    this.isWorkspaceReady = false;
    this.promptUninitializedWorkspace(prompted, 'startup');
    void kestryAPI.saveSettings({ workspacePath: null, favorites: [] });
  }

  /** Outside changes, as the watcher, the focus refresh or a sync report them. */
  async handleWorkspaceChanged(change: WorkspaceChange): Promise<void> {
    if (!change.isInitialized) {
      this.handleWorkspaceMissing(change.workspacePath || this.workspacePath);
      return;
    }
    if (change.workspacePath && normalizeWorkspacePath(change.workspacePath) !== normalizeWorkspacePath(this.workspacePath)) {
      if (await kestryAPI.isWorkspaceInitialized(change.workspacePath)) await this.switchWorkspace(change.workspacePath);
      else await this.promptForFolder(change.workspacePath);
      return;
    }
    const treeChanged = !!change.tree && JSON.stringify(change.tree) !== JSON.stringify(this.tree);
    if (treeChanged) this.tree = change.tree!;
    for (const [oldPath, newPath] of change.renamedNotes) {
      if (oldPath && newPath) this.applyRemotePathRename(oldPath, newPath);
    }
    // Checked after the renames, so that a renamed favourite is followed rather than dropped.
    if (treeChanged) this.validateFavoritesAgainstTree();
    for (const page of change.modifiedNotes) {
      if (this.documents[page]) await this.reloadNoteContentFromSync(page);
    }
    if (change.tasksOrEventsChanged) void this.loadScopedData();
  }

  /** The vault status; a status that could not be read changes nothing, so a lock screen stays. */
  async refreshWorkspaceSecurityStatus(): Promise<SecurityStatus> {
    const status = await kestryAPI.checkWorkspaceStatus();
    if (isFallbackStatus(status)) return this.workspaceSecurityStatus;
    this.takeSecurityStatus(status);
    return status;
  }

  takeNetworkStatus(status: AirGapStatus): void {
    this.networkSecurity = status;
    if (typeof status.isNetworkCutEnforced === 'boolean') this.isNetworkCut = status.isNetworkCutEnforced;
  }

  protected takeSecurityStatus(status: SecurityStatus): void {
    this.workspaceSecurityStatus = status;
    writeStored('kestry_workspace_security_setup', status.isSetup ? 'true' : 'false');
    if (typeof status.autoLockMinutes === 'number') this.autoLockMinutes = status.autoLockMinutes;
  }

  private applySettings(settings: AppConfig): void {
    if (typeof settings.networkProhibited === 'boolean') this.isNetworkCut = settings.networkProhibited;
    if (typeof settings.autoUpdatesEnabled === 'boolean') this.autoUpdatesEnabled = settings.autoUpdatesEnabled;
    if (typeof settings.markdownGenerationFrequency === 'string') {
      this.markdownGenerationFrequency = settings.markdownGenerationFrequency;
    }
    if (isPlainObject(settings.enabledModels)) this.enabledModels = { ...this.enabledModels, ...settings.enabledModels };
    if (isPlainObject(settings.modelDevices)) {
      this.modelDevices = { oskel: modelDevice(settings.modelDevices.oskel), toval: modelDevice(settings.modelDevices.toval) };
    }
    if (isPlainObject(settings.workspaceFavorites)) {
      this.workspaceFavorites = { ...this.workspaceFavorites, ...settings.workspaceFavorites };
    }
    if (isPlainObject(settings.workspaceMarkdownMirroring)) {
      this.workspaceMarkdownMirroring = { ...this.workspaceMarkdownMirroring, ...settings.workspaceMarkdownMirroring };
    }
  }

  /** The idle auto-lock check; the vault screens build it. */
  setupIdleAutoLockTimer(): void {}

  private installRunLongWiring(): void {
    if (this.wiringInstalled || typeof window === 'undefined') return;
    this.wiringInstalled = true;
    const persist = () => {
      this.persistCurrentState();
      this.updateLastClosedTimestamp();
      // A reload or a closing page cannot wait for the writes: keep the edits, then try.
      this.stashPendingSaves();
      void this.flushAllPendingSaves();
    };
    window.addEventListener('beforeunload', persist);
    window.addEventListener('pagehide', persist);
    window.addEventListener('focus', () => {
      const path = this.workspacePath;
      if (!this.isWorkspaceReady || !path) return;
      void kestryAPI.isWorkspaceInitialized(path).then((initialised) => {
        if (!initialised && this.workspacePath === path) this.handleWorkspaceMissing(path);
      });
    });
    void kestryAPI.onSaveAndExitRequested(() => void this.flushAllPendingSaves());
    kestryAPI.registerWorkspaceFlushHook(() => this.flushBeforeExit());
    this.setupIdleAutoLockTimer();
    kestryAPI.onWorkspaceInvalidated((payload) => this.handleWorkspaceMissing(payload?.workspacePath));
    kestryAPI.onWorkspaceChanged((change) => {
      this.handleWorkspaceChanged(change).catch((error) => console.error('Error applying workspace changes:', error));
    });
    kestryAPI
      .onNetworkSecurityStatusChanged((status) => this.takeNetworkStatus(status))
      .catch((error) => console.error('Error setting onNetworkSecurityStatusChanged listener:', error));
    // Every subscription is in place: the native side may deliver what it queued meanwhile.
    releaseNativeEvents();
  }
}
