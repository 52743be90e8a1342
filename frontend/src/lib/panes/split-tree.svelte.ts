// The layout of panes and tabs: a binary tree whose leaves are panes, each with its own tabs
// and back-and-forward history, and whose inner nodes split their space between two children.
// Home, Tracker and Calendar exist exactly once in the whole layout. Every structural change
// ends by restoring that and the order of each pane (pinned views first).
import {
  BLANK_PREFIX,
  HOME_PATH,
  PINNED_VIEWS,
  blankTab,
  blankTabId,
  isAtOrUnder,
  isBlankTab,
  isPageTab,
  isPinnedTab,
  joinPath,
  layoutId,
  pinnedViewOf,
  type Tab,
} from './tab-paths';

export interface PaneLeaf {
  type: 'leaf';
  id: string;
  tabs: Tab[];
  activeTabId: string | null;
  history: string[][];
  historyIndex: number;
}

export interface PaneSplit {
  type: 'split';
  id: string;
  direction: 'horizontal' | 'vertical';
  children: [PaneNode, PaneNode];
  ratio: number;
}

export type PaneNode = PaneLeaf | PaneSplit;
export type SplitPosition = 'before' | 'after';
export type OpenOptions = { containerId?: string | null; newTab?: boolean };

export interface ActiveTabDrag {
  tabId: string;
  sourceContainerId: string;
}

export const PRIMARY_PANE_ID = 'primary';

export function defaultRoot(): PaneLeaf {
  return {
    type: 'leaf',
    id: PRIMARY_PANE_ID,
    tabs: PINNED_VIEWS.map((view) => ({ id: view, path: [view] })),
    activeTabId: HOME_PATH,
    history: [[HOME_PATH]],
    historyIndex: 0,
  };
}

export function collectLeaves(node: PaneNode): PaneLeaf[] {
  return node.type === 'leaf' ? [node] : [...collectLeaves(node.children[0]), ...collectLeaves(node.children[1])];
}

/** The pane's active tab, or its first tab when none is active. */
export function shownTab(leaf: PaneLeaf | null | undefined): Tab | null {
  if (!leaf) return null;
  return leaf.tabs.find((tab) => tab.id === leaf.activeTabId) ?? leaf.tabs[0] ?? null;
}

export function activeTab(leaf: PaneLeaf | null | undefined): Tab | null {
  if (!leaf?.activeTabId) return null;
  return leaf.tabs.find((tab) => tab.id === leaf.activeTabId) ?? null;
}

/** A tab of the pane by its id, or by the first segment of its path (how views are named). */
export function findTab(leaf: PaneLeaf, idOrView: string): Tab | undefined {
  return leaf.tabs.find((tab) => tab.id === idOrView) ?? leaf.tabs.find((tab) => tab.path[0] === idOrView);
}

const samePath = (a: readonly string[], b: readonly string[]) => joinPath(a) === joinPath(b);
const isBlankPath = (path: readonly string[]) => (path[0] ?? '').startsWith(BLANK_PREFIX);

function orderTabs(leaf: PaneLeaf): void {
  const pinned = PINNED_VIEWS.flatMap((view) => leaf.tabs.filter((tab) => pinnedViewOf(tab) === view));
  const others = leaf.tabs.filter((tab) => !isPinnedTab(tab));
  leaf.tabs = [...pinned, ...others];
  if (!leaf.tabs.some((tab) => tab.id === leaf.activeTabId)) leaf.activeTabId = leaf.tabs[0]?.id ?? null;
}

function pushHistory(leaf: PaneLeaf, path: string[]): void {
  const current = leaf.history[leaf.historyIndex];
  if (current && samePath(current, path)) return;
  leaf.history = [...leaf.history.slice(0, leaf.historyIndex + 1), [...path]];
  leaf.historyIndex = leaf.history.length - 1;
}

// ---- Reading stored layouts ----

function readTab(value: unknown): Tab | null {
  if (!value || typeof value !== 'object') return null;
  const { id, path } = value as Record<string, unknown>;
  if (typeof id !== 'string' || !id || !Array.isArray(path) || !path.every((p) => typeof p === 'string')) return null;
  return { id, path: [...(path as string[])] };
}

function readNode(value: unknown): PaneNode | null {
  if (!value || typeof value !== 'object') return null;
  const node = value as Record<string, unknown>;
  if (typeof node.id !== 'string' || !node.id) return null;
  if (node.type === 'leaf') {
    const tabs = Array.isArray(node.tabs) ? node.tabs.map(readTab).filter((t): t is Tab => t !== null) : [];
    const history = Array.isArray(node.history)
      ? node.history.filter((p): p is string[] => Array.isArray(p) && p.every((s) => typeof s === 'string'))
      : [];
    const index = typeof node.historyIndex === 'number' && Number.isInteger(node.historyIndex) ? node.historyIndex : 0;
    return {
      type: 'leaf',
      id: node.id,
      tabs,
      activeTabId: typeof node.activeTabId === 'string' ? node.activeTabId : null,
      history: history.length > 0 ? history : [[HOME_PATH]],
      historyIndex: Math.min(Math.max(index, 0), Math.max(history.length - 1, 0)),
    };
  }
  if (node.type === 'split' && Array.isArray(node.children) && node.children.length === 2) {
    const first = readNode(node.children[0]);
    const second = readNode(node.children[1]);
    if (!first || !second) return null;
    const ratio = typeof node.ratio === 'number' && node.ratio > 0 && node.ratio < 1 ? node.ratio : 0.5;
    // Older layouts named the directions "row" and "column".
    const direction = node.direction === 'vertical' || node.direction === 'column' ? 'vertical' : 'horizontal';
    return { type: 'split', id: node.id, direction, children: [first, second], ratio };
  }
  return null;
}

export class SplitTree {
  root = $state<PaneNode>(defaultRoot());
  focusedContainerId = $state<string | null>(PRIMARY_PANE_ID);
  activeDrag = $state<ActiveTabDrag | null>(null);

  readonly leaves = $derived(collectLeaves(this.root));
  readonly primaryLeaf = $derived(this.leaves[0]);
  readonly secondaryLeaf = $derived(this.leaves.find((leaf) => leaf !== this.leaves[0]) ?? null);
  readonly rightmostLeaf = $derived(this.leaves[this.leaves.length - 1]);
  readonly focusedLeaf = $derived(this.leaves.find((leaf) => leaf.id === this.focusedContainerId) ?? this.leaves[0]);
  readonly allTabs = $derived(this.leaves.flatMap((leaf) => leaf.tabs));

  leaf(id: string | null | undefined): PaneLeaf | undefined {
    return id ? this.leaves.find((leaf) => leaf.id === id) : undefined;
  }

  /** The pane holding the tab (by id, else by view name). */
  leafOfTab(idOrView: string): PaneLeaf | undefined {
    return this.leaves.find((leaf) => leaf.tabs.some((tab) => tab.id === idOrView)) ??
      this.leaves.find((leaf) => leaf.tabs.some((tab) => tab.path[0] === idOrView));
  }

  focus(paneId: string): void {
    if (this.leaf(paneId)) this.focusedContainerId = paneId;
  }

  getTargetContainer(): PaneLeaf {
    const all = this.leaves;
    if (all.length === 1) return all[0];
    const focused = this.leaf(this.focusedContainerId);
    if (focused) return focused;
    for (let i = all.length - 1; i >= 0; i -= 1) {
      const tab = shownTab(all[i]);
      if (tab && isBlankTab(tab)) return all[i];
    }
    return all[0];
  }

  ensurePinnedSingletons(): void {
    const missing: Tab[] = [];
    for (const view of PINNED_VIEWS) {
      let kept = false;
      for (const leaf of this.leaves) {
        const copies = leaf.tabs.filter((tab) => pinnedViewOf(tab) === view);
        for (const tab of copies) {
          if (!kept) {
            kept = true;
            continue;
          }
          leaf.tabs = leaf.tabs.filter((t) => t !== tab);
          if (leaf.activeTabId === tab.id && !leaf.tabs.some((t) => t.id === tab.id)) leaf.activeTabId = leaf.tabs[0]?.id ?? null;
        }
      }
      if (!kept) missing.push({ id: view, path: [view] });
    }
    const primary = this.primaryLeaf;
    if (missing.length > 0) primary.tabs = [...missing, ...primary.tabs];
    for (const leaf of this.leaves) orderTabs(leaf);
  }

  /** A blank tab whose id no other tab has. */
  private newBlankTab(fromCommand = false): Tab {
    let id = blankTabId(fromCommand);
    while (this.allTabs.some((tab) => tab.id === id)) id = blankTabId(true);
    return blankTab(id);
  }

  /** Takes a tab out of its pane; the pane shows its last tab when the tab was active, a blank tab when emptied. */
  private takeTab(leaf: PaneLeaf, tab: Tab): Tab {
    const wasActive = leaf.activeTabId === tab.id;
    leaf.tabs = leaf.tabs.filter((t) => t.id !== tab.id);
    if (leaf.tabs.length === 0) leaf.tabs = [this.newBlankTab()];
    if (wasActive) leaf.activeTabId = leaf.tabs[leaf.tabs.length - 1].id;
    return { id: tab.id, path: [...tab.path] };
  }

  private dropLoneBlank(leaf: PaneLeaf): void {
    if (leaf.tabs.length === 1 && isBlankTab(leaf.tabs[0])) leaf.tabs = [];
  }

  private replaceNode(targetId: string, replacement: PaneNode): void {
    if (this.root.id === targetId) {
      this.root = replacement;
      return;
    }
    const visit = (node: PaneNode): boolean => {
      if (node.type === 'leaf') return false;
      for (const index of [0, 1] as const) {
        if (node.children[index].id === targetId) {
          node.children[index] = replacement;
          return true;
        }
        if (visit(node.children[index])) return true;
      }
      return false;
    };
    visit(this.root);
  }

  private parentOf(id: string): PaneSplit | null {
    const visit = (node: PaneNode): PaneSplit | null => {
      if (node.type === 'leaf') return null;
      if (node.children.some((child) => child.id === id)) return node;
      return visit(node.children[0]) ?? visit(node.children[1]);
    };
    return visit(this.root);
  }

  split(paneId: string, direction: PaneSplit['direction'] = 'horizontal', position: SplitPosition = 'after', tab?: Tab | null): PaneLeaf | null {
    const pane = this.leaf(paneId);
    if (!pane) return null;
    const wasOnly = this.leaves.length === 1;
    const formerActive = pane.activeTabId;

    let moved: Tab;
    const holder = tab ? this.leafOfTab(tab.id) ?? this.leafOfTab(tab.path[0] ?? '') : undefined;
    const found = holder && tab ? findTab(holder, tab.id) ?? findTab(holder, tab.path[0] ?? '') : undefined;
    if (holder && found) {
      moved = this.takeTab(holder, found);
    } else if (wasOnly) {
      moved = this.newBlankTab();
    } else {
      const current = activeTab(pane);
      moved = current && isPageTab(current) ? { id: layoutId('tab'), path: [...current.path] } : this.newBlankTab();
    }

    const leaf: PaneLeaf = {
      type: 'leaf',
      id: layoutId('container'),
      tabs: [moved],
      activeTabId: moved.id,
      history: [[...moved.path]],
      historyIndex: 0,
    };
    const old = $state.snapshot(pane) as PaneLeaf;
    const node: PaneSplit = {
      type: 'split',
      id: layoutId('split'),
      direction,
      children: position === 'before' ? [leaf, old] : [old, leaf],
      ratio: 0.5,
    };
    this.replaceNode(pane.id, node);
    this.focusedContainerId = leaf.id;
    this.ensurePinnedSingletons();
    const kept = this.leaf(pane.id);
    if (wasOnly && kept && formerActive && kept.tabs.some((t) => t.id === formerActive)) kept.activeTabId = formerActive;
    return this.leaf(leaf.id) ?? null;
  }

  splitWithTab(paneId: string, direction: PaneSplit['direction'], position: SplitPosition, tabId: string, sourcePaneId: string): PaneLeaf | null {
    const source = this.leaf(sourcePaneId);
    const tab = source ? findTab(source, tabId) : undefined;
    if (!tab || !this.leaf(paneId)) return null;
    return this.split(paneId, direction, position, tab);
  }

  closeContainer(paneId: string): boolean {
    const closing = this.leaf(paneId);
    if (!closing || this.leaves.length === 1) return false;
    const primary = this.primaryLeaf;
    const receiver = closing === primary ? this.leaves.find((leaf) => leaf !== closing)! : primary;

    const incomingPinned = closing.tabs.filter(
      (tab) => isPinnedTab(tab) && !receiver.tabs.some((t) => pinnedViewOf(t) === pinnedViewOf(tab)),
    );
    const incomingPages = closing.tabs.filter(isPageTab);
    let tabs = [...incomingPinned.map((t) => ({ ...t, path: [...t.path] })), ...receiver.tabs];
    if (incomingPages.length > 0) {
      tabs = tabs.filter((tab) => !isBlankTab(tab));
      for (const tab of incomingPages) {
        if (!tabs.some((t) => samePath(t.path, tab.path))) tabs.push({ id: tab.id, path: [...tab.path] });
      }
    }
    if (tabs.length === 0) tabs = [this.newBlankTab()];
    receiver.tabs = tabs;
    orderTabs(receiver);

    const parent = this.parentOf(closing.id);
    if (parent) {
      const sibling = parent.children[0].id === closing.id ? parent.children[1] : parent.children[0];
      this.replaceNode(parent.id, $state.snapshot(sibling) as PaneNode);
    }
    if (this.focusedContainerId === closing.id || !this.leaf(this.focusedContainerId)) this.focusedContainerId = receiver.id;
    this.ensurePinnedSingletons();
    return true;
  }

  moveTab(tabId: string, fromPaneId: string, toPaneId: string, index?: number | null): void {
    const from = this.leaf(fromPaneId);
    const to = this.leaf(toPaneId);
    const tab = from ? findTab(from, tabId) : undefined;
    if (!from || !to || !tab) return;
    const at = (list: Tab[]) => (index == null || index < 0 || index > list.length ? list.length : index);

    if (from === to) {
      const rest = from.tabs.filter((t) => t.id !== tab.id);
      rest.splice(at(rest), 0, { id: tab.id, path: [...tab.path] });
      from.tabs = rest;
      orderTabs(from);
      return;
    }

    const position = from.tabs.findIndex((t) => t.id === tab.id);
    const wasActive = from.activeTabId === tab.id;
    const moved = { id: tab.id, path: [...tab.path] };
    from.tabs = from.tabs.filter((t) => t.id !== tab.id);
    if (wasActive) from.activeTabId = (from.tabs[position] ?? from.tabs[from.tabs.length - 1])?.id ?? null;
    this.dropLoneBlank(to);
    const tabs = [...to.tabs];
    tabs.splice(at(tabs), 0, moved);
    to.tabs = tabs;
    to.activeTabId = moved.id;
    this.focusedContainerId = to.id;
    if (from.tabs.length === 0) {
      if (this.leaves.length > 1) this.closeContainer(from.id);
      else from.tabs = [this.newBlankTab()];
    }
    this.ensurePinnedSingletons();
  }

  closeTab(tabId: string, paneId?: string | null): void {
    const leaf = this.leaf(paneId) && findTab(this.leaf(paneId)!, tabId) ? this.leaf(paneId)! : this.leafOfTab(tabId);
    const tab = leaf ? findTab(leaf, tabId) : undefined;
    if (!leaf || !tab || isPinnedTab(tab)) return;
    const index = leaf.tabs.findIndex((t) => t.id === tab.id);
    const wasActive = leaf.activeTabId === tab.id;
    leaf.tabs = leaf.tabs.filter((t) => t.id !== tab.id);
    // Closing the tab on show that leaves only pinned views counts as emptying the pane: the
    // view closes (when others exist) or offers a new tab rather than jumping to a pinned view.
    const emptied = leaf.tabs.length === 0 || (wasActive && leaf.tabs.every(isPinnedTab));
    if (emptied) {
      if (this.leaves.length > 1) {
        this.closeContainer(leaf.id);
        return;
      }
      const blank = this.newBlankTab();
      leaf.tabs = [...leaf.tabs, blank];
      leaf.activeTabId = blank.id;
      pushHistory(leaf, blank.path);
    } else if (wasActive) {
      leaf.activeTabId = (leaf.tabs[index] ?? leaf.tabs[leaf.tabs.length - 1]).id;
    }
    orderTabs(leaf);
  }

  closeOtherTabs(tabId: string, paneId?: string | null): void {
    const leaf = this.leaf(paneId) ?? this.leafOfTab(tabId);
    const tab = leaf ? findTab(leaf, tabId) : undefined;
    if (!leaf || !tab) return;
    leaf.tabs = leaf.tabs.filter((t) => isPinnedTab(t) || t.id === tab.id);
    leaf.activeTabId = tab.id;
    orderTabs(leaf);
  }

  closeAllTabs(paneId?: string | null): void {
    const leaf = this.leaf(paneId) ?? this.focusedLeaf;
    leaf.tabs = leaf.tabs.filter(isPinnedTab);
    if (leaf.tabs.length === 0) leaf.tabs = [this.newBlankTab()];
    orderTabs(leaf);
    leaf.activeTabId = leaf.tabs[0].id;
  }

  createNewBlankTab(paneId?: string | null): string {
    const leaf = this.leaf(paneId) ?? this.focusedLeaf;
    if (!leaf) return '';
    const tab = this.newBlankTab(true);
    leaf.tabs = [...leaf.tabs, tab];
    leaf.activeTabId = tab.id;
    pushHistory(leaf, tab.path);
    this.focusedContainerId = leaf.id;
    return tab.id;
  }

  openPath(path: string[], addToHistory = true, options: OpenOptions = {}): void {
    if (!path || path.length === 0) return;
    const target = this.leaf(options.containerId) ?? this.getTargetContainer();
    const view = pinnedViewOf({ id: '', path });

    if (view) {
      const holder = this.leafOfTab(view);
      let tab = holder ? findTab(holder, view) : undefined;
      if (holder && tab && holder !== target) {
        const moved = this.takeTab(holder, tab);
        this.dropLoneBlank(target);
        target.tabs = [...target.tabs, moved];
      } else if (!tab) {
        target.tabs = [...target.tabs, { id: view, path: [view] }];
      }
      tab = findTab(target, view)!;
      this.focusedContainerId = target.id;
      target.activeTabId = tab.id;
      if (addToHistory) pushHistory(target, [view]);
      this.ensurePinnedSingletons();
      return;
    }

    this.focusedContainerId = target.id;
    if (addToHistory) pushHistory(target, path);
    const addTab = (tab: Tab) => {
      target.tabs = [...target.tabs, tab];
      target.activeTabId = tab.id;
    };

    if (path[0].startsWith(BLANK_PREFIX)) {
      const existing = target.tabs.find((t) => samePath(t.path, path));
      if (existing) target.activeTabId = existing.id;
      else addTab({ id: path[1] || this.newBlankTab().id, path: [...path] });
      return;
    }
    const same = target.tabs.find((t) => samePath(t.path, path));
    if (same) {
      target.activeTabId = same.id;
      return;
    }
    if (options.newTab) {
      addTab({ id: layoutId('tab'), path: [...path] });
      return;
    }
    const current = activeTab(target);
    if (current && !isPinnedTab(current)) {
      current.path = [...path];
      return;
    }
    addTab({ id: layoutId('tab'), path: [...path] });
  }

  canGoBack(paneId?: string | null): boolean {
    const leaf = this.leaf(paneId) ?? this.focusedLeaf;
    return !!leaf && leaf.historyIndex > 0;
  }

  canGoForward(paneId?: string | null): boolean {
    const leaf = this.leaf(paneId) ?? this.focusedLeaf;
    return !!leaf && leaf.historyIndex < leaf.history.length - 1;
  }

  /** The history entry that going back (-1) or forward (+1) reaches; the pane's index moves there. */
  step(paneId: string | null | undefined, delta: -1 | 1): { pane: PaneLeaf; path: string[] } | null {
    const leaf = this.leaf(paneId) ?? this.focusedLeaf;
    if (!leaf) return null;
    const index = leaf.historyIndex + delta;
    if (index < 0 || index >= leaf.history.length) return null;
    leaf.historyIndex = index;
    return { pane: leaf, path: [...leaf.history[index]] };
  }

  goBack(paneId?: string | null): void {
    const entry = this.step(paneId, -1);
    if (entry) this.openPath(entry.path, false, { containerId: entry.pane.id });
  }

  goForward(paneId?: string | null): void {
    const entry = this.step(paneId, 1);
    if (entry) this.openPath(entry.path, false, { containerId: entry.pane.id });
  }

  /** Applies a rename (joined path to joined path) to every page tab and history entry. */
  updateTabPaths(map: (path: string) => string): void {
    for (const leaf of this.leaves) {
      let changed = false;
      for (const tab of leaf.tabs) {
        if (isPinnedTab(tab)) continue;
        const next = map(joinPath(tab.path));
        if (next !== joinPath(tab.path)) {
          tab.path = next.split('/');
          changed = true;
        }
      }
      leaf.history = leaf.history.map((entry) => {
        const next = map(joinPath(entry));
        return next === joinPath(entry) ? entry : next.split('/');
      });
      if (changed) orderTabs(leaf);
    }
  }

  /**
   * Closes every tab showing the path or a page under it. History entries of those pages go
   * too, so that going back never reopens (and an edit never recreates) a deleted page. A pane
   * whose shown tab went shows what it showed last before (its history's latest entry that is
   * still there), else Home; never a tab for being the last one, which would be the Calendar.
   */
  removePath(path: string): void {
    const focus = this.focusedContainerId;
    for (const leaf of [...this.leaves]) {
      const gone = (p: readonly string[]) => isAtOrUnder(joinPath(p), path);
      const before = leaf.tabs.length;
      const activeGone = leaf.tabs.some((t) => t.id === leaf.activeTabId && !isPinnedTab(t) && gone(t.path));
      leaf.tabs = leaf.tabs.filter((tab) => isPinnedTab(tab) || !gone(tab.path));

      const current = leaf.history[leaf.historyIndex];
      const history = leaf.history.filter((entry) => !gone(entry));
      if (history.length !== leaf.history.length) {
        const kept = current && !gone(current) ? history.findIndex((entry) => entry === current) : -1;
        leaf.history = history.length > 0 ? history : [[HOME_PATH]];
        leaf.historyIndex = kept >= 0 ? kept : leaf.history.length - 1;
      }

      if (leaf.tabs.length === before) continue;
      if (leaf.tabs.length === 0 && this.leaves.length > 1) {
        this.closeContainer(leaf.id);
        continue;
      }
      if (activeGone || leaf.tabs.length === 0) this.showLatestEntry(leaf);
    }
    // Showing an entry is no reason to move the focus to that pane.
    this.focusedContainerId = this.leaf(focus) ? focus : this.primaryLeaf.id;
  }

  /**
   * Shows the latest history entry of the pane that it can show, else Home: a page, or a view
   * or a blank tab the pane still holds (a view is not taken from the pane that holds it).
   */
  private showLatestEntry(leaf: PaneLeaf): void {
    const view = (entry: string[]) => pinnedViewOf({ id: '', path: entry });
    const held = (entry: string[]) =>
      leaf.tabs.some((tab) => samePath(tab.path, entry) || (view(entry) !== null && pinnedViewOf(tab) === view(entry)));
    const showable = (entry: string[]) => (!isBlankPath(entry) && !view(entry)) || held(entry);
    let index = leaf.history.length - 1;
    while (index >= 0 && !showable(leaf.history[index])) index -= 1;
    if (index < 0) {
      if (!samePath(leaf.history[leaf.history.length - 1] ?? [], [HOME_PATH])) leaf.history = [...leaf.history, [HOME_PATH]];
      index = leaf.history.length - 1;
    }
    leaf.historyIndex = index;
    leaf.activeTabId = null;
    this.openPath(leaf.history[index], false, { containerId: leaf.id });
  }

  /** Keeps the tabs that pass (pinned views always stay); emptied panes get a blank tab. */
  retainTabs(keep: (tab: Tab) => boolean): void {
    for (const leaf of this.leaves) {
      leaf.tabs = leaf.tabs.filter((tab) => isPinnedTab(tab) || keep(tab));
      if (leaf.tabs.length === 0) leaf.tabs = [this.newBlankTab()];
      if (!leaf.tabs.some((tab) => tab.id === leaf.activeTabId)) leaf.activeTabId = leaf.tabs[0].id;
    }
    this.ensurePinnedSingletons();
  }

  /** One pane: the pinned views, then `tabs`; `activeTabId` on show with a history of just its path. */
  showSinglePane(tabs: Tab[], activeTabId: string): void {
    const leaf = defaultRoot();
    leaf.tabs = [...leaf.tabs, ...tabs.map((tab) => ({ id: tab.id, path: [...tab.path] }))];
    const active = leaf.tabs.find((tab) => tab.id === activeTabId) ?? leaf.tabs[0];
    leaf.activeTabId = active.id;
    leaf.history = [[...active.path]];
    leaf.historyIndex = 0;
    this.root = leaf;
    this.focusedContainerId = leaf.id;
    this.ensurePinnedSingletons();
  }

  reset(): void {
    this.root = defaultRoot();
    this.focusedContainerId = PRIMARY_PANE_ID;
    this.activeDrag = null;
  }

  serialize(): string {
    return JSON.stringify({ root: $state.snapshot(this.root), focusedContainerId: this.focusedContainerId });
  }

  /** Takes a stored layout; false (and nothing changed) when it holds no readable root. */
  deserialize(record: unknown): boolean {
    const value = typeof record === 'string' ? safeParse(record) : record;
    if (!value || typeof value !== 'object') return false;
    const root = readNode((value as Record<string, unknown>).root);
    if (!root) return false;
    this.root = root;
    const focus = (value as Record<string, unknown>).focusedContainerId;
    this.focusedContainerId = typeof focus === 'string' && this.leaf(focus) ? focus : this.primaryLeaf.id;
    this.activeDrag = null;
    for (const leaf of this.leaves) {
      if (leaf.tabs.length === 0) leaf.tabs = [this.newBlankTab()];
    }
    this.ensurePinnedSingletons();
    return true;
  }
}

function safeParse(text: string): unknown {
  try {
    return JSON.parse(text);
  } catch {
    return null;
  }
}
