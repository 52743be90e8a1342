// Bringing the interface up: one bootstrap call, the stored settings applied, then onboarding,
// the uninitialised-folder prompt, the lock screen or the workspace itself; and the run-long
// wiring that keeps the store in step with the native side afterwards.
import { releaseNativeEvents } from '$lib/client/bridge';
import { isFallbackStatus } from '$lib/client/fallbacks';
import { kestryAPI } from '$lib/client/kestry-api';
import type { AirGapStatus, AppConfig, SecurityStatus, WorkspaceChange, WorkspaceTree } from '$lib/client/types';
import { isPlainObject, readStored, readStoredJson, removeStored, writeStored, writeStoredJson } from '../storage';
import { WorkspaceContent } from './content.svelte';
import { cleanWorkspaceSelectedPath, normalizeWorkspacePath } from './paths';
import { HOME_PATH, createSplitTree, leaves, shownTab, showHome } from './split-tree';
import { sanitizeCachedAiStatus, type StartupBehavior } from './state.svelte';
import { treeFolderPaths } from './tree-paths';

const SAVED_TAB_KEYS = [
  'kestry_last_tabs',
  'kestry_last_active_path',
  'kestry_last_active_tab_id',
  'kestry_last_active_path_right',
];

const SESSION_KEYS = [
  'kestry_tabs',
  'kestry_active_tab_id',
  ...SAVED_TAB_KEYS,
  'kestry_last_is_split',
  'kestry_split_tree',
  'kestry_recents',
  'kestry_expanded_folders',
  'kestry_favorites',
  'kestry_workspace_favorites',
];

function usableName(name: unknown): string {
  const trimmed = typeof name === 'string' ? name.trim() : '';
  return trimmed && trimmed.toLowerCase() !== 'user' ? trimmed : '';
}

function device(value: unknown): string {
  return value === 'gpu' || value === 'cpu' ? value : 'auto';
}

export class WorkspaceLifecycle extends WorkspaceContent {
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
        this.showOnboarding = true;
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
      else this.showOnboarding = true;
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
  }

  restoreStartupPage(): void {
    if (this.startupBehavior === 'home' || this.startupTimedOut()) {
      this.clearSavedTabsAndGoHome();
      this.expandedFolders = {};
      return;
    }
    const expanded = readStoredJson('kestry_expanded_folders');
    if (isPlainObject(expanded)) this.expandedFolders = expanded as Record<string, boolean>;
    if (!this.restoreSavedTabs()) showHome(this.splitTree, false);
  }

  private startupTimedOut(): boolean {
    if (this.startupBehavior !== 'timeout') return false;
    const stamps = ['kestry_last_closed_timestamp', 'kestry_last_activity_timestamp']
      .map((key) => Number(readStored(key)))
      .filter((n) => Number.isFinite(n) && n > 0);
    if (stamps.length === 0) return false;
    return Date.now() - Math.max(...stamps) >= this.startupTimeoutMinutes * 60_000;
  }

  persistCurrentState(): void {
    if (this.startupBehavior === 'home') {
      for (const key of [...SAVED_TAB_KEYS, 'kestry_expanded_folders']) removeStored(key);
    } else {
      const panes = leaves(this.splitTree.root);
      const tabs = panes
        .flatMap((pane) => pane.tabs)
        .filter((tab) => tab.path[0] !== HOME_PATH)
        .map((tab) => ({ id: tab.id, path: tab.path }));
      if (tabs.length > 0) writeStoredJson('kestry_last_tabs', tabs);
      else removeStored('kestry_last_tabs');
      const [primary, secondary] = panes;
      const primaryTab = shownTab(primary);
      if (primaryTab && primaryTab.path[0] !== HOME_PATH) writeStored('kestry_last_active_path', primaryTab.path.join('/'));
      else removeStored('kestry_last_active_path');
      if (primaryTab && tabs.some((tab) => tab.id === primaryTab.id)) writeStored('kestry_last_active_tab_id', primaryTab.id);
      else removeStored('kestry_last_active_tab_id');
      const secondaryTab = shownTab(secondary);
      if (secondaryTab && secondaryTab.path[0] !== HOME_PATH) {
        writeStored('kestry_last_active_path_right', secondaryTab.path.join('/'));
      } else {
        removeStored('kestry_last_active_path_right');
      }
      writeStoredJson('kestry_expanded_folders', this.expandedFolders);
    }
    writeStoredJson('kestry_last_is_split', leaves(this.splitTree.root).length > 1);
    writeStoredJson('kestry_split_tree', $state.snapshot(this.splitTree));
    this.updateLastClosedTimestamp();
  }

  updateLastClosedTimestamp(): void {
    const now = String(Date.now());
    writeStored('kestry_last_closed_timestamp', now);
    writeStored('kestry_last_activity_timestamp', now);
  }

  clearSavedTabsAndGoHome(): void {
    this.splitTree = createSplitTree();
    for (const key of [...SAVED_TAB_KEYS, 'kestry_split_tree']) removeStored(key);
  }

  setStartupBehavior(value: StartupBehavior): void {
    this.startupBehavior = value;
    writeStored('kestry_startup_behavior', value);
    if (value === 'home') removeStored('kestry_expanded_folders');
    else writeStoredJson('kestry_expanded_folders', this.expandedFolders);
  }

  setStartupTimeoutMinutes(minutes: number): void {
    this.startupTimeoutMinutes = minutes;
    writeStored('kestry_startup_timeout_minutes', String(minutes));
  }

  async refreshTree(): Promise<void> {
    this.tree = await kestryAPI.getWorkspaceTree();
    if (this.tree.length > 0) this.validateFavoritesAgainstTree();
    if (
      this.newPageLocation === 'specific_folder' &&
      (!this.newPageSpecificFolder || !treeFolderPaths(this.tree).includes(this.newPageSpecificFolder))
    ) {
      this.newPageLocation = 'active_folder';
      this.newPageSpecificFolder = '';
    }
  }

  promptUninitializedWorkspace(path: string, context: 'startup' | 'change' = 'startup', previous: string | null = null): void {
    this.uninitializedPath = path ?? '';
    this.uninitializedContext = context;
    this.previousValidWorkspacePath = context === 'change' ? previous : null;
    this.isWorkspaceReady = false;
    this.showUninitializedModal = true;
    this.isLoading = false;
  }

  handleWorkspaceMissing(path?: string | null): void {
    console.warn(
      'Kestry: Current workspace path or .kestry folder is missing. Purging session and triggering setup modal.',
    );
    for (const timer of this.saveTimeouts.values()) clearTimeout(timer);
    this.saveTimeouts.clear();
    this.pendingSaves.clear();
    this.savingPaths = {};
    this.splitTree = createSplitTree();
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

  async switchWorkspace(path: string): Promise<void> {
    if (!path) return;
    const target = await kestryAPI.validateWorkspacePath(cleanWorkspaceSelectedPath(path));
    if (!(await kestryAPI.isWorkspaceInitialized(target))) {
      this.isWorkspaceReady = false;
      await this.promptForFolder(target);
      return;
    }
    if (this.isWorkspaceReady && this.workspacePath) {
      const key = normalizeWorkspacePath(this.workspacePath);
      this.workspaceFavorites = { ...this.workspaceFavorites, [key]: [...this.favorites] };
      this.persistCurrentState();
    }
    this.workspacePath = target;
    this.previousValidWorkspacePath = target;
    await kestryAPI.initializeWorkspace(target);
    this.documents = {};
    this.splitTree = createSplitTree();
    this.treeSelectedPaths = [];
    this.treeSelectionAnchor = null;
    this.showOnboarding = false;
    this.showUninitializedModal = false;

    const settings = await kestryAPI.getSettings();
    if (isPlainObject(settings.workspaceMarkdownMirroring)) {
      this.workspaceMarkdownMirroring = { ...this.workspaceMarkdownMirroring, ...settings.workspaceMarkdownMirroring };
    }
    this.markdownGenerationFrequency =
      this.workspaceMarkdownMirroring[normalizeWorkspacePath(target)] || settings.markdownGenerationFrequency || 'none';

    this.loadFavoritesForWorkspace(target);
    await this.refreshTree();
    this.validateFavoritesAgainstTree();
    void this.loadScopedData();
    showHome(this.splitTree, false);
    this.isWorkspaceReady = true;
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
    if (change.tree && JSON.stringify(change.tree) !== JSON.stringify(this.tree)) {
      this.tree = change.tree;
      this.validateFavoritesAgainstTree();
    }
    for (const [oldPath, newPath] of change.renamedNotes) {
      if (oldPath && newPath) this.applyRemotePathRename(oldPath, newPath);
    }
    for (const page of change.modifiedNotes) {
      if (this.documents[page]) await this.reloadNoteContentFromSync(page);
    }
    if (change.tasksOrEventsChanged) void this.loadScopedData();
  }

  async refreshAiStatus() {
    try {
      const status = await kestryAPI.getAiStatus();
      this.aiStatus = status;
      writeStoredJson('kestry_ai_status_cache', status);
      if (isPlainObject(status.modelDevices)) {
        this.modelDevices = { oskel: device(status.modelDevices.oskel), toval: device(status.modelDevices.toval) };
      }
      if (status.tovalAvailable) void kestryAPI.initializeAiModelContext('toval', false);
      if (status.oskelAvailable) void kestryAPI.initializeAiModelContext('oskel', false);
      return status;
    } catch (error) {
      console.error('Error refreshing AI status:', error);
      return null;
    }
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

  private takeSecurityStatus(status: SecurityStatus): void {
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
      this.modelDevices = { oskel: device(settings.modelDevices.oskel), toval: device(settings.modelDevices.toval) };
    }
    if (isPlainObject(settings.workspaceFavorites)) {
      this.workspaceFavorites = { ...this.workspaceFavorites, ...settings.workspaceFavorites };
    }
    if (isPlainObject(settings.workspaceMarkdownMirroring)) {
      this.workspaceMarkdownMirroring = { ...this.workspaceMarkdownMirroring, ...settings.workspaceMarkdownMirroring };
    }
  }

  /** Prompts for a folder that is not a workspace, keeping the current one when it is still valid. */
  private async promptForFolder(path: string): Promise<void> {
    const current = this.workspacePath;
    const currentValid = !!current && (await kestryAPI.isWorkspaceInitialized(current));
    this.promptUninitializedWorkspace(path, currentValid ? 'change' : 'startup', currentValid ? current : null);
  }

  private installRunLongWiring(): void {
    if (this.wiringInstalled || typeof window === 'undefined') return;
    this.wiringInstalled = true;
    const persist = () => {
      this.persistCurrentState();
      this.updateLastClosedTimestamp();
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
    kestryAPI.registerWorkspaceFlushHook(() => this.flushAllPendingSaves());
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
