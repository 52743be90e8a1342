// The workspace store's state: every field with its default, and the members derived from
// them. Fields are reactive, so a screen that reads one is redrawn when it changes. Behaviour
// lives in the layers built on this class (layout, dialogs, start-up and the rest).
import type { WorkspaceTree } from '$lib/client/types';
import { DEFAULT_TAG_ITEMS, type TagItem } from '../presets';
import { readStored } from '../storage';
import { loadStoredPreferences } from './stored-preferences';
import { getPageNameFromPath } from '$lib/workspace/paths';
import { treeFolderPaths } from '$lib/tree/tree-paths';
import { doesItemExistInTree, favoriteKey } from '$lib/tree/tree-rules';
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

/** A tag as the workspace holds it: the stored record and its number of tagged items. */
export type WorkspaceTag = TagItem & { itemCount?: number };

export interface SidebarScope {
  mode: 'workspace' | 'follow_me' | 'manual';
  type: 'workspace' | 'page' | 'folder' | 'tag';
  nodeId: string | null;
  label: string;
  isPinned: boolean;
  manualSelections: { pageIds: string[]; folderIds: string[]; tagIds: string[] };
}

export function defaultSidebarScope(): SidebarScope {
  return {
    mode: 'workspace',
    type: 'workspace',
    nodeId: null,
    label: 'Workspace',
    isPinned: true,
    manualSelections: { pageIds: [], folderIds: [], tagIds: [] },
  };
}

export abstract class WorkspaceState {
  // Reached from lower layers, built by higher ones: reading a page, reloading the tree, and
  // giving up a workspace whose folder is gone.
  abstract loadNoteContent(id: string): Promise<DocumentEntry | undefined>;
  abstract refreshTree(): Promise<void>;
  abstract handleWorkspaceMissing(path?: string | null): void;

  // Services, created before the members derived from them.
  readonly session = new WorkspaceSession();
  readonly layout = new PanelLayout();
  readonly dialogs = new HostedDialogs();
  readonly security = new VaultSecurity();
  readonly models = new LocalModels();
  readonly settings = new AppSettings(this.session);

  // The folder prompt
  uninitializedPath = $state('');
  uninitializedContext = $state<'startup' | 'change'>('startup');

  // Page tree
  tree = $state<WorkspaceTree>([]);
  expandedFolders = $state<Record<string, boolean>>({});
  isSorted = $state(false);
  showHiddenFiles = $state(false);
  hiddenPages = $state<string[]>([]);
  lastSelectedFolder = $state<string | null>(null);
  newlyCreatedPath = $state<string | null>(null);
  treeRenamingPath = $state<string | null>(null);
  treeRenameValue = $state('');
  treeRenameError = $state<string | null>(null);
  activeDragPath = $state<string | null>(null);
  activeDragPaths = $state<string[]>([]);
  treeSelectedPaths = $state<string[]>([]);
  treeSelectionAnchor = $state<string | null>(null);
  searchQuery = $state('');

  // Notes
  documents = $state<Record<string, DocumentEntry>>({});
  temporaryTitles = $state<Record<string, string>>({});
  savingPaths = $state<Record<string, 'idle' | 'saving' | 'saved'>>({});
  pageRenameMap = $state<Record<string, string>>({});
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

  // Favourites and tags
  favorites = $state<string[]>([]);
  workspaceFavorites = $state<Record<string, string[]>>({});
  workspaceTags = $state<WorkspaceTag[]>(DEFAULT_TAG_ITEMS.map((tag) => ({ ...tag })));
  activeTagFilter = $state<string | null>(null);
  matchingTagPagePaths = $state<Set<string>>(new Set());
  showFavoritesSection = $state(true);

  // Assistant scope
  sidebarScope = $state<SidebarScope>(defaultSidebarScope());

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
  readonly displayedFavorites = $derived(
    this.session.isWorkspaceReady && this.tree.length > 0 ? this.favorites.filter((id) => doesItemExistInTree(this.tree, favoriteKey(id))) : [],
  );
  readonly areAnyFoldersExpanded = $derived(treeFolderPaths(this.tree).some((path) => this.expandedFolders[path]));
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
