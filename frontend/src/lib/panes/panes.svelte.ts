// The panes and their tabs as the store sees them: every navigation records the visit, loads
// the page, shows it in the page tree, follows the assistant scope and saves the layout; the
// layout is restored at start-up according to the start-up behaviour, which lives here too.
import { isPlainObject, readStored, readStoredInteger, readStoredJson, removeStored, writeStored, writeStoredJson } from '$lib/stores/storage';
import type { Recents } from '$lib/recents/recents.svelte';
import type { AssistantScope } from '$lib/scope/scope.svelte';
import type { TreeView } from '$lib/tree/tree-view.svelte';
import { getPageNameFromPath } from '$lib/workspace/paths';
import {
  SplitTree,
  activeTab,
  shownTab,
  type OpenOptions,
  type PaneLeaf,
  type PaneSplit,
  type SplitPosition,
} from './split-tree.svelte';
import {
  BLANK_PREFIX,
  CALENDAR_PATH,
  HOME_PATH,
  TRACKER_PATH,
  isBlankTab,
  isPageTab,
  isSpecialPath,
  joinPath,
  type Tab,
} from './tab-paths';
import { SAVED_TAB_KEYS, lastUseOlderThan, readLastTabs, stampLastUse, writeLastTabs } from './saved-panes';

export type StartupBehavior = 'remember' | 'home' | 'timeout';

type OpenArgument = boolean | OpenOptions | undefined;

const toSegments = (path: string | readonly string[]) =>
  typeof path === 'string' ? path.split('/').filter((s) => s !== '') : [...path];

const pathOf = (leaf: PaneLeaf | null | undefined) => {
  if (!leaf) return null;
  return shownTab(leaf)?.path ?? [HOME_PATH];
};

export interface PanesDeps {
  loadNoteContent(id: string): Promise<unknown>;
  /** The title being typed for a page, before its rename is written. */
  temporaryTitle(path: string): string | undefined;
  /** True while no page title may show (a locked vault, onboarding, the folder prompt, loading). */
  hidesTitle(): boolean;
}

type PanesTree = Pick<
  TreeView,
  'expandedFolders' | 'revealOpenedPage' | 'clearTreeSelection' | 'collapseAllFolders' | 'showExpandedFolders' | 'doesItemExistInTree'
>;

export class Panes {
  // The tree's own members are observable; the tree itself is never replaced.
  readonly splitTree = new SplitTree();
  startupBehavior = $state<StartupBehavior>('remember');
  startupTimeoutMinutes = $state(15);

  readonly currentPageTitle = $derived.by(() => {
    if (this.deps.hidesTitle()) return 'Kestry';
    const focused = this.splitTree.focusedLeaf;
    const others = this.splitTree.leaves.length > 1 ? this.splitTree.leaves.filter((p) => p !== focused) : [];
    for (const pane of [focused, ...others]) {
      const title = this.titleOfPath(shownTab(pane)?.path.join('/') ?? '');
      if (title) return title;
    }
    return 'Kestry';
  });

  constructor(
    private readonly tree: PanesTree,
    private readonly recents: Pick<Recents, 'recordPageVisit' | 'getRecents'>,
    private readonly scope: Pick<AssistantScope, 'autoUpdateScopeFromNavigation'>,
    private readonly deps: PanesDeps,
  ) {
    const behavior = readStored('kestry_startup_behavior');
    if (behavior === 'remember' || behavior === 'home' || behavior === 'timeout') this.startupBehavior = behavior;
    const timeout = readStoredInteger('kestry_startup_timeout_minutes');
    if (timeout !== null && timeout > 0) this.startupTimeoutMinutes = timeout;
  }

  get activePageTitle() {
    return this.currentPageTitle;
  }

  private titleOfPath(path: string): string | null {
    if (!path) return null;
    if (path.startsWith(BLANK_PREFIX)) return 'New Tab';
    const temporary = this.deps.temporaryTitle(path)?.trim().replace(/\.md$/i, '');
    return temporary || getPageNameFromPath(path);
  }

  /** The path shown by a pane's active tab (its first tab when none is active). */
  activePagePath(paneId: string): string[] | null {
    const leaf = this.splitTree.leaf(paneId);
    if (!leaf) return null;
    const tab = leaf.tabs.find((t) => t.id === leaf.activeTabId) ?? leaf.tabs[0];
    return tab ? [...tab.path] : null;
  }

  /** The path shown in the primary pane. */
  primaryPagePath(): string[] | null {
    return this.activePagePath(this.splitTree.primaryLeaf.id);
  }

  // ---- Views of the layout ----

  get splitContainerCount(): number {
    return this.splitTree.leaves.length;
  }

  get isSplit(): boolean {
    return this.splitTree.leaves.length > 1;
  }

  set isSplit(value: boolean) {
    if (value && !this.isSplit) {
      this.splitTree.split(this.splitTree.primaryLeaf.id, 'horizontal', 'after');
    } else if (!value) {
      for (const leaf of [...this.splitTree.leaves]) {
        if (leaf.id !== this.splitTree.primaryLeaf.id) this.splitTree.closeContainer(leaf.id);
      }
    }
    this.persistCurrentState();
  }

  get focusedContainerId(): string | null {
    return this.splitTree.focusedContainerId;
  }

  set focusedContainerId(id: string | null) {
    if (id) this.splitTree.focus(id);
  }

  /** "left" for the primary pane, "right" for the secondary, else the pane's id. */
  get focusedPane(): string {
    const id = this.splitTree.focusedLeaf?.id;
    if (id === this.splitTree.primaryLeaf.id) return 'left';
    if (id === this.splitTree.secondaryLeaf?.id) return 'right';
    return id ?? 'left';
  }

  set focusedPane(value: string) {
    const id = value === 'left' ? this.splitTree.primaryLeaf.id : value === 'right' ? this.splitTree.secondaryLeaf?.id : value;
    if (id) this.focusContainer(id);
  }

  get tabs(): Tab[] {
    return this.splitTree.allTabs;
  }

  set tabs(list: Tab[]) {
    if (list.length === 0) this.splitTree.reset();
    else this.reorderTabs(list);
  }

  get activeTabId(): string | null {
    return activeTab(this.splitTree.primaryLeaf)?.id ?? null;
  }

  get activeTabIdRight(): string | null {
    return activeTab(this.splitTree.secondaryLeaf)?.id ?? null;
  }

  get activePath(): string[] {
    return pathOf(this.splitTree.primaryLeaf) ?? [HOME_PATH];
  }

  set activePath(path: string[]) {
    this.openPath(path, true, { containerId: this.splitTree.primaryLeaf.id });
  }

  get activePathRight(): string[] {
    return pathOf(this.splitTree.secondaryLeaf) ?? [];
  }

  set activePathRight(path: string[]) {
    const right = this.splitTree.secondaryLeaf;
    if (right) this.openPath(path, true, { containerId: right.id });
  }

  get historyLeft(): string[][] {
    return this.splitTree.primaryLeaf.history;
  }
  get historyLeftIndex(): number {
    return this.splitTree.primaryLeaf.historyIndex;
  }
  get historyRight(): string[][] {
    return this.splitTree.secondaryLeaf?.history ?? [];
  }
  get historyRightIndex(): number {
    return this.splitTree.secondaryLeaf?.historyIndex ?? 0;
  }
  get canGoBackLeft(): boolean {
    return this.splitTree.canGoBack(this.splitTree.primaryLeaf.id);
  }
  get canGoForwardLeft(): boolean {
    return this.splitTree.canGoForward(this.splitTree.primaryLeaf.id);
  }
  get canGoBackRight(): boolean {
    const right = this.splitTree.secondaryLeaf;
    return !!right && this.splitTree.canGoBack(right.id);
  }
  get canGoForwardRight(): boolean {
    const right = this.splitTree.secondaryLeaf;
    return !!right && this.splitTree.canGoForward(right.id);
  }

  // ---- Navigation ----

  focusContainer(paneId: string): void {
    this.splitTree.focus(paneId);
    this.persistCurrentState();
  }

  openPath(path: string | readonly string[], addToHistory = true, options?: OpenArgument): void {
    const segments = toSegments(path);
    if (segments.length === 0) return;
    const opts: OpenOptions = typeof options === 'boolean' ? { newTab: options } : (options ?? {});
    const special = isSpecialPath(segments);

    this.splitTree.openPath(segments, addToHistory, opts);
    if (!special) {
      const id = joinPath(segments);
      this.recents.recordPageVisit(id);
      void this.deps.loadNoteContent(id);
      this.tree.revealOpenedPage(segments);
    } else {
      this.tree.clearTreeSelection();
    }
    this.scope.autoUpdateScopeFromNavigation(segments);
    this.persistCurrentState();
  }

  openNote(path: string | readonly string[], addToHistory = true, options?: OpenArgument): void {
    this.openPath(path, addToHistory, options);
  }

  goHome(): void {
    this.openPath([HOME_PATH]);
  }

  goTracker(): void {
    this.openPath([TRACKER_PATH]);
  }

  goCalendar(): void {
    this.openPath([CALENDAR_PATH]);
  }

  selectTab(tabId: string): void {
    const target = this.splitTree.getTargetContainer();
    const holder = this.splitTree.leafOfTab(tabId);
    const tab = holder?.tabs.find((t) => t.id === tabId) ?? holder?.tabs.find((t) => t.path[0] === tabId);
    if (!holder || !tab) return;
    const onlyBlank = target.tabs.length === 1 && isBlankTab(target.tabs[0]);
    if (onlyBlank && holder !== target) {
      this.openPath(tab.path, false, { containerId: target.id });
      return;
    }
    this.splitTree.focus(holder.id);
    holder.activeTabId = tab.id;
    this.openPath(tab.path, false, { containerId: holder.id });
  }

  closeTab(tabId: string, paneId?: string | null): void {
    this.splitTree.closeTab(tabId, paneId);
    this.persistCurrentState();
  }

  closeOtherTabs(tabId: string, paneId?: string | null): void {
    this.splitTree.closeOtherTabs(tabId, paneId);
    this.persistCurrentState();
  }

  closeAllTabs(paneId?: string | null): void {
    this.splitTree.closeAllTabs(paneId);
    this.persistCurrentState();
  }

  async createNewBlankTab(paneId?: string | null): Promise<string> {
    const id = this.splitTree.createNewBlankTab(paneId);
    this.tree.clearTreeSelection();
    this.persistCurrentState();
    return id;
  }

  split(paneId?: string | null, direction: PaneSplit['direction'] = 'horizontal', position: SplitPosition = 'after', tab?: Tab | null) {
    const pane = this.splitTree.leaf(paneId) ?? this.splitTree.focusedLeaf ?? this.splitTree.primaryLeaf;
    const created = this.splitTree.split(pane.id, direction, position, tab);
    this.persistCurrentState();
    return created;
  }

  splitWithTab(paneId: string, direction: PaneSplit['direction'], position: SplitPosition, tabId: string, sourcePaneId: string) {
    const created = this.splitTree.splitWithTab(paneId, direction, position, tabId, sourcePaneId);
    this.persistCurrentState();
    return created;
  }

  closeContainer(paneId: string): boolean {
    const closed = this.splitTree.closeContainer(paneId);
    this.persistCurrentState();
    return closed;
  }

  moveTab(tabId: string, fromPaneId: string, toPaneId: string, index?: number | null): void {
    this.splitTree.moveTab(tabId, fromPaneId, toPaneId, index);
    this.persistCurrentState();
  }

  reorderTabs(tabs: Tab[], paneId?: string | null): void {
    const leaf = this.splitTree.leaf(paneId) ?? this.splitTree.focusedLeaf;
    if (!leaf) return;
    leaf.tabs = tabs.map((tab) => ({ id: tab.id, path: [...tab.path] }));
    this.splitTree.ensurePinnedSingletons();
    this.persistCurrentState();
  }

  toggleSplit(): void {
    this.isSplit = !this.isSplit;
  }

  goBack(paneId?: string | null): void {
    const entry = this.splitTree.step(paneId ?? this.splitTree.focusedContainerId, -1);
    if (entry) this.openPath(entry.path, false, { containerId: entry.pane.id });
  }

  goForward(paneId?: string | null): void {
    const entry = this.splitTree.step(paneId ?? this.splitTree.focusedContainerId, 1);
    if (entry) this.openPath(entry.path, false, { containerId: entry.pane.id });
  }

  goBackLeft(): void {
    this.goBack(this.splitTree.primaryLeaf.id);
  }
  goForwardLeft(): void {
    this.goForward(this.splitTree.primaryLeaf.id);
  }
  goBackRight(): void {
    const right = this.splitTree.secondaryLeaf;
    if (right) this.goBack(right.id);
  }
  goForwardRight(): void {
    const right = this.splitTree.secondaryLeaf;
    if (right) this.goForward(right.id);
  }

  /** The last page visited before this one that still exists: the focused pane's history, then the recents. */
  getLastVisitedPage(): string[] | null {
    const usable = (path: readonly string[] | undefined) =>
      !!path && path.length > 0 && !isSpecialPath(path) && this.tree.doesItemExistInTree(path);
    const leaf = this.splitTree.focusedLeaf;
    if (leaf) {
      for (let i = leaf.historyIndex - 1; i >= 0; i -= 1) {
        if (usable(leaf.history[i])) return [...leaf.history[i]];
      }
    }
    return this.recents.getRecents().find(usable) ?? null;
  }

  // ---- Saving and restoring the layout ----

  persistCurrentState(): void {
    if (this.startupBehavior === 'home') {
      for (const key of [...SAVED_TAB_KEYS, 'kestry_expanded_folders']) removeStored(key);
    } else {
      writeLastTabs(this.splitTree);
      writeStoredJson('kestry_expanded_folders', this.tree.expandedFolders);
    }
    writeStoredJson('kestry_last_is_split', this.isSplit);
    writeStored('kestry_split_tree', this.splitTree.serialize());
    this.updateLastClosedTimestamp();
  }

  updateLastClosedTimestamp(): void {
    stampLastUse();
  }

  clearSavedTabsAndGoHome(): void {
    this.splitTree.reset();
    for (const key of [...SAVED_TAB_KEYS, 'kestry_split_tree']) removeStored(key);
  }

  setStartupBehavior(value: 'remember' | 'home' | 'timeout'): void {
    this.startupBehavior = value;
    writeStored('kestry_startup_behavior', value);
    if (value === 'home') removeStored('kestry_expanded_folders');
    else writeStoredJson('kestry_expanded_folders', this.tree.expandedFolders);
  }

  setStartupTimeoutMinutes(minutes: number): void {
    this.startupTimeoutMinutes = minutes;
    writeStored('kestry_startup_timeout_minutes', String(minutes));
  }

  restoreStartupPage(): void {
    if (this.startupBehavior === 'home' || this.startupTimedOut()) {
      this.clearSavedTabsAndGoHome();
      this.tree.collapseAllFolders();
      return;
    }
    const expanded = readStoredJson('kestry_expanded_folders');
    if (isPlainObject(expanded)) this.tree.showExpandedFolders(expanded as Record<string, boolean>);

    const exists = (tab: Tab) => isBlankTab(tab) || this.tree.doesItemExistInTree(tab.path);
    if (this.splitTree.deserialize(readStored('kestry_split_tree'))) {
      this.splitTree.retainTabs(exists);
    } else if (!this.restoreLastTabs(exists)) {
      this.clearSavedTabsAndGoHome();
      return;
    }
    const shown = [this.splitTree.primaryLeaf, this.isSplit ? this.splitTree.secondaryLeaf : null]
      .map((leaf) => shownTab(leaf))
      .filter((tab): tab is Tab => !!tab && isPageTab(tab));
    void Promise.allSettled(shown.map((tab) => this.deps.loadNoteContent(joinPath(tab.path))));
  }

  /** The older record of the tabs: one pane with the saved tabs; false when none is left. */
  private restoreLastTabs(exists: (tab: Tab) => boolean): boolean {
    const last = readLastTabs(exists);
    if (!last) return false;
    this.splitTree.showSinglePane(last.tabs, last.activeTabId);
    return true;
  }

  private startupTimedOut(): boolean {
    return this.startupBehavior === 'timeout' && lastUseOlderThan(this.startupTimeoutMinutes);
  }

  async preloadOpenTabs(): Promise<void> {
    const pages = this.splitTree.allTabs.filter(isPageTab).map((tab) => joinPath(tab.path));
    await Promise.allSettled([...new Set(pages)].map((id) => this.deps.loadNoteContent(id)));
  }
}
