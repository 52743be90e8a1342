// Bringing the interface up: one bootstrap call, the stored settings applied, then onboarding,
// the uninitialised-folder prompt, the lock screen or the workspace itself; giving up a
// workspace whose folder is gone, following changes made outside, and the run-long wiring that
// keeps the store in step with the native side.
import { releaseNativeEvents } from '$lib/client/bridge';
import { kestryAPI } from '$lib/client/kestry-api';
import type { AppConfig, WorkspaceChange, WorkspaceTree } from '$lib/client/types';
import { removeStored } from '$lib/stores/storage';
import type { Favorites } from '$lib/favorites/favorites.svelte';
import type { Notes } from '$lib/notes/notes.svelte';
import type { Pages } from '$lib/pages/pages';
import type { Panes } from '$lib/panes/panes.svelte';
import { HOME_PATH, joinPath } from '$lib/panes/tab-paths';
import type { PlannerCaches } from '$lib/planner/planner-caches.svelte';
import type { Recents } from '$lib/recents/recents.svelte';
import type { TreeView } from '$lib/tree/tree-view.svelte';
import { withoutMd } from '$lib/tree/tree-rules';
import type { HostedDialogs } from './dialogs.svelte';
import type { LocalModels } from './local-models.svelte';
import type { Onboarding } from './onboarding.svelte';
import { normalizeWorkspacePath } from './paths';
import type { WorkspaceSession } from './session.svelte';
import type { AppSettings } from './settings.svelte';
import type { VaultSecurity } from './vault-security.svelte';
import type { WorkspaceFolders } from './workspace-folders.svelte';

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

/** A first name to greet with: trimmed, and never the placeholder "user". */
export function usableName(name: unknown): string {
  const trimmed = typeof name === 'string' ? name.trim() : '';
  return trimmed && trimmed.toLowerCase() !== 'user' ? trimmed : '';
}

export interface LifecycleServices {
  session: WorkspaceSession;
  security: VaultSecurity;
  models: LocalModels;
  settings: AppSettings;
  dialogs: HostedDialogs;
  onboarding: Pick<Onboarding, 'hasCompletedOnboarding' | 'settleAtStartup'>;
  folders: WorkspaceFolders;
  favorites: Favorites;
  tree: TreeView;
  pages: Pages;
  panes: Panes;
  notes: Notes;
  recents: Recents;
  planner: PlannerCaches;
}

export class WorkspaceLifecycle {
  private isInitializing = false;
  private isInitialized = false;
  private wiringInstalled = false;

  private readonly session: WorkspaceSession;
  private readonly security: VaultSecurity;
  private readonly models: LocalModels;
  private readonly settings: AppSettings;
  private readonly dialogs: HostedDialogs;
  private readonly onboarding: LifecycleServices['onboarding'];
  private readonly folders: WorkspaceFolders;
  private readonly favorites: Favorites;
  private readonly tree: TreeView;
  private readonly pages: Pages;
  private readonly panes: Panes;
  private readonly notes: Notes;
  private readonly recents: Recents;
  private readonly planner: PlannerCaches;

  constructor(services: LifecycleServices) {
    this.session = services.session;
    this.security = services.security;
    this.models = services.models;
    this.settings = services.settings;
    this.dialogs = services.dialogs;
    this.onboarding = services.onboarding;
    this.folders = services.folders;
    this.favorites = services.favorites;
    this.tree = services.tree;
    this.pages = services.pages;
    this.panes = services.panes;
    this.notes = services.notes;
    this.recents = services.recents;
    this.planner = services.planner;
  }

  async initWorkspace(): Promise<void> {
    if (this.isInitializing || this.isInitialized) return;
    this.isInitializing = true;
    this.session.isLoading = true;
    this.security.isCheckingWorkspaceSecurity = true;
    try {
      const bootstrap = await kestryAPI.getBootstrapState();
      const settings: AppConfig = bootstrap?.settings ?? {};
      this.models.takeCachedStatus();
      if (bootstrap?.authStatus) this.security.takeSecurityStatus(bootstrap.authStatus);
      this.session.username = usableName(bootstrap?.userProfile?.firstName) || usableName(settings.username);
      this.settings.applySettings(settings);
      this.models.applySettings(settings);

      const path = settings.workspacePath || settings.vaultPath || null;
      this.session.workspacePath = path;
      if (path) this.settings.chooseMirroringFor(path, settings);
      this.favorites.takeStartupFavorites(path, settings);

      if (!this.onboarding.settleAtStartup(settings, !!path)) {
        this.dialogs.showOnboarding = true;
        this.session.isWorkspaceReady = false;
      } else if (!path) {
        this.folders.promptUninitializedWorkspace('', 'startup');
      } else if (!bootstrap.isWorkspaceInitialized) {
        this.folders.promptUninitializedWorkspace(path, 'startup');
      } else {
        this.session.previousValidWorkspacePath = path;
        // A locked vault loads nothing: the lock screen shows until an unlock loads the workspace.
        if (!this.security.isLocked) await this.loadWorkspaceData(path, bootstrap.tree ?? undefined);
        this.session.isWorkspaceReady = true;
      }
    } catch (error) {
      console.error('Error initializing workspace:', error);
      this.session.isWorkspaceReady = false;
    } finally {
      this.security.isCheckingWorkspaceSecurity = false;
      this.session.isLoading = false;
      this.isInitializing = false;
      this.isInitialized = true;
      this.session.isAppReady = true;
      this.installRunLongWiring();
    }
  }

  async loadWorkspaceData(givenPath?: string | null, givenTree?: WorkspaceTree | null): Promise<void> {
    const path = givenPath || (await kestryAPI.getWorkspacePath());
    if (!path) {
      if (this.onboarding.hasCompletedOnboarding) this.folders.promptUninitializedWorkspace('', 'startup');
      else this.dialogs.showOnboarding = true;
      return;
    }
    this.session.workspacePath = path;
    this.favorites.loadFavoritesForWorkspace(path);
    if (Array.isArray(givenTree)) {
      this.tree.entries = givenTree;
      if (givenTree.length > 0) this.favorites.validateFavoritesAgainstTree();
    } else {
      await this.pages.refreshTree();
    }
    if (this.tree.entries.length === 0) {
      // A new workspace starts with a page; the client has logged a failure already.
      await kestryAPI.createNote('Welcome', false).catch(() => {});
      await this.pages.refreshTree();
    }
    this.panes.restoreStartupPage();
    // Nothing on the main screen waits for the planner's lists: the main screen paints first.
    // (Their scope tree, a long answer in a large workspace, waits for its first reader.)
    this.planner.loadScopedDataAfterPaint();
    void this.planner.loadCalendars();
    void this.verifyRecents();
    void this.notes.restoreStashedEdits();
  }

  /** Drops recents whose pages are gone and reads the first few of the others ahead. */
  private async verifyRecents(): Promise<void> {
    const recents = this.recents.getRecents();
    removeStored('kestry_recents');
    if (recents.length === 0) return;
    const alive = new Set((await kestryAPI.verifyRecentPages(recents.map(joinPath))).map(withoutMd));
    const kept = recents.filter((path) => alive.has(withoutMd(joinPath(path))) || this.tree.doesItemExistInTree(path));
    this.recents.saveRecents(kept);
    const ahead = kept.filter((path) => path[0] !== HOME_PATH).slice(0, PRELOADED_RECENTS);
    await Promise.allSettled(ahead.map((path) => this.notes.loadNoteContent(joinPath(path))));
  }

  handleWorkspaceMissing(path?: string | null): void {
    console.warn(
      'Kestry: Current workspace path or .kestry folder is missing. Purging session and triggering setup modal.',
    );
    // Nothing is written to a folder that may be gone; the edits wait for it in local storage.
    this.notes.abandonWorkspace();
    this.panes.splitTree.reset();
    this.favorites.forgetAll();
    this.tree.forgetWorkspace();
    this.planner.forget();
    for (const key of SESSION_KEYS) removeStored(key);
    const prompted = path || this.session.workspacePath || '';
    this.session.workspacePath = null;
    this.session.previousValidWorkspacePath = null;
    this.session.isWorkspaceReady = false;
    this.folders.promptUninitializedWorkspace(prompted, 'startup');
    void kestryAPI.saveSettings({ workspacePath: null, favorites: [] });
  }

  /** Outside changes, as the watcher, the focus refresh or a sync report them. */
  async handleWorkspaceChanged(change: WorkspaceChange): Promise<void> {
    if (!change.isInitialized) {
      this.handleWorkspaceMissing(change.workspacePath || this.session.workspacePath);
      return;
    }
    if (change.workspacePath && normalizeWorkspacePath(change.workspacePath) !== normalizeWorkspacePath(this.session.workspacePath)) {
      if (await kestryAPI.isWorkspaceInitialized(change.workspacePath)) await this.folders.switchWorkspace(change.workspacePath);
      else await this.folders.promptForFolder(change.workspacePath);
      return;
    }
    const treeChanged = !!change.tree && JSON.stringify(change.tree) !== JSON.stringify(this.tree.entries);
    if (treeChanged) this.tree.entries = change.tree!;
    for (const [oldPath, newPath] of change.renamedNotes) {
      if (oldPath && newPath) this.pages.applyRemotePathRename(oldPath, newPath);
    }
    // Checked after the renames, so that a renamed favourite is followed rather than dropped.
    if (treeChanged) this.favorites.validateFavoritesAgainstTree();
    for (const page of change.modifiedNotes) {
      if (this.notes.documents[page]) await this.notes.reloadNoteContentFromSync(page);
    }
    if (change.tasksOrEventsChanged) void this.planner.loadScopedData();
  }

  private installRunLongWiring(): void {
    if (this.wiringInstalled || typeof window === 'undefined') return;
    this.wiringInstalled = true;
    const persist = () => {
      this.panes.persistCurrentState();
      this.panes.updateLastClosedTimestamp();
      // A reload or a closing page cannot wait for the writes: keep the edits, then try.
      this.notes.stashPendingSaves();
      void this.notes.flushAllPendingSaves();
    };
    window.addEventListener('beforeunload', persist);
    window.addEventListener('pagehide', persist);
    window.addEventListener('focus', () => {
      const path = this.session.workspacePath;
      if (!this.session.isWorkspaceReady || !path) return;
      void kestryAPI.isWorkspaceInitialized(path).then((initialised) => {
        if (!initialised && this.session.workspacePath === path) this.handleWorkspaceMissing(path);
      });
    });
    void kestryAPI.onSaveAndExitRequested(() => void this.notes.flushAllPendingSaves());
    kestryAPI.registerWorkspaceFlushHook(() => this.notes.flushBeforeExit());
    this.security.setupIdleAutoLockTimer();
    kestryAPI.onWorkspaceInvalidated((payload) => this.handleWorkspaceMissing(payload?.workspacePath));
    kestryAPI.onWorkspaceChanged((change) => {
      this.handleWorkspaceChanged(change).catch((error) => console.error('Error applying workspace changes:', error));
    });
    // Pages the native side found in the folder (files written while the program was closed).
    kestryAPI.onTreeChanged(() => {
      if (!this.session.workspacePath || this.security.isLocked) return;
      this.pages.refreshTree().catch((error) => console.error('Error refreshing the tree:', error));
    });
    kestryAPI
      .onNetworkSecurityStatusChanged((status) => this.settings.takeNetworkStatus(status))
      .catch((error) => console.error('Error setting onNetworkSecurityStatusChanged listener:', error));
    // Every subscription is in place: the native side may deliver what it queued meanwhile.
    releaseNativeEvents();
  }
}
