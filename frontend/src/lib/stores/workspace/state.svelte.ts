// The workspace store's state: every field with its default, and the members derived from
// them. Fields are reactive, so a screen that reads one is redrawn when it changes. Behaviour
// lives in the layers built on this class (layout, dialogs, start-up and the rest).
import { Favorites } from '$lib/favorites/favorites.svelte';
import { Recents } from '$lib/recents/recents.svelte';
import { AssistantScope } from '$lib/scope/scope.svelte';
import { Tags } from '$lib/tags/tags.svelte';
import { TreeView } from '$lib/tree/tree-view.svelte';
import { readStored } from '../storage';
import { loadStoredPreferences } from './stored-preferences';
import { getPageNameFromPath } from '$lib/workspace/paths';
import { SplitTree, shownTab } from '$lib/panes/split-tree.svelte';
import { BLANK_PREFIX, CALENDAR_PATH, HOME_PATH, TRACKER_PATH } from '$lib/panes/tab-paths';
import { HostedDialogs } from '$lib/workspace/dialogs.svelte';
import { PanelLayout } from '$lib/workspace/layout.svelte';
import { LocalModels } from '$lib/workspace/local-models.svelte';
import { WorkspaceSession } from '$lib/workspace/session.svelte';
import { AppSettings } from '$lib/workspace/settings.svelte';
import { VaultSecurity } from '$lib/workspace/vault-security.svelte';

export type StartupBehavior = 'remember' | 'home' | 'timeout';
export type NewPageLocation = 'root' | 'active_folder' | 'specific_folder';

export interface DocumentEntry {
  content: string;
  title: string;
  coverImage?: string | null;
  coverWidth: string;
  lastAccessedAt?: string | null;
}

export abstract class WorkspaceState {
  // Reached from lower layers, built by higher ones: reading a page, reloading the tree, and
  // giving up a workspace whose folder is gone.
  abstract loadNoteContent(id: string): Promise<DocumentEntry | undefined>;
  abstract refreshTree(): Promise<void>;
  abstract handleWorkspaceMissing(path?: string | null): void;
  /** The path shown by a pane's active tab (its first tab when none is active). */
  protected abstract activePagePath(paneId: string): string[] | null;

  // Services, created before the members derived from them.
  readonly session = new WorkspaceSession();
  readonly layout = new PanelLayout();
  readonly dialogs = new HostedDialogs();
  readonly security = new VaultSecurity();
  readonly models = new LocalModels();
  readonly settings = new AppSettings(this.session);
  readonly tree: TreeView = new TreeView({
    tagMatches: () => this.tags.filterMatches,
    keepsOpenFolders: () => this.startupBehavior !== 'home',
  });
  readonly favorites = new Favorites(this.session, this.tree);
  readonly recents = new Recents(this.session);
  readonly scope = new AssistantScope(() => this.activePagePath(this.splitTree.primaryLeaf.id));
  readonly tags: Tags = new Tags(this.tree, this.scope, () => this.documents);

  // The folder prompt
  uninitializedPath = $state('');
  uninitializedContext = $state<'startup' | 'change'>('startup');

  // Notes
  documents = $state<Record<string, DocumentEntry>>({});
  temporaryTitles = $state<Record<string, string>>({});
  savingPaths = $state<Record<string, 'idle' | 'saving' | 'saved'>>({});
  /** a heading (slug, else text) the next page opened should jump to once loaded */
  pendingHeadingScroll = $state<string | null>(null);
  // Not observable: the save machinery's own bookkeeping.
  pendingSaves = new Map<string, DocumentEntry>();
  saveTimeouts = new Map<string, ReturnType<typeof setTimeout>>();
  inFlightNoteLoads = new Map<string, Promise<unknown>>();
  entityMutationListeners = new Set<(notice: unknown) => void>();
  isInitializing = false;
  isInitialized = false;

  /** Pages whose last save failed, with the failure's text; the save is retried. */
  saveErrors = $state<Record<string, string>>({});

  // Panes and tabs (the tree's own members are observable; the tree itself is never replaced)
  readonly splitTree = new SplitTree();

  // Planner caches
  scopedTasks = $state<Record<string, unknown>[]>([]);
  scopedEvents = $state<Record<string, unknown>[]>([]);
  scopeTree = $state<Record<string, unknown>[]>([]);
  isScopedDataLoaded = $state(false);
  calendars = $state<Record<string, unknown>[]>([]);

  // Onboarding
  hasCompletedOnboarding = $state(readStored('kestry_has_completed_onboarding') === 'true');

  // Start-up and new pages
  startupBehavior = $state<StartupBehavior>('remember');
  startupTimeoutMinutes = $state(15);
  newPageLocation = $state<NewPageLocation>('active_folder');
  newPageSpecificFolder = $state('');

  // Derived members
  readonly currentPageTitle = $derived.by(() => {
    if (this.security.isLocked || this.dialogs.showUninitializedModal || this.session.isLoading) return 'Kestry';
    const focused = this.splitTree.focusedLeaf;
    const others = this.splitTree.leaves.length > 1 ? this.splitTree.leaves.filter((p) => p !== focused) : [];
    for (const pane of [focused, ...others]) {
      const title = this.titleOfPath(shownTab(pane)?.path.join('/') ?? '');
      if (title) return title;
    }
    return 'Kestry';
  });

  constructor() {
    loadStoredPreferences(this);
  }

  private titleOfPath(path: string): string | null {
    if (!path) return null;
    if (path.startsWith(BLANK_PREFIX)) return 'New Tab';
    const temporary = this.temporaryTitles[path]?.trim().replace(/\.md$/i, '');
    return temporary || getPageNameFromPath(path);
  }

  get activePageTitle() {
    return this.currentPageTitle;
  }
}

export { CALENDAR_PATH, HOME_PATH, TRACKER_PATH };
