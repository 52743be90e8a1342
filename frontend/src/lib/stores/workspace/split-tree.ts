// The layout of panes and tabs: a binary tree whose leaves are panes holding tabs. Home,
// Tracker and Calendar are pinned tabs with the single-segment paths below; a blank tab's path
// begins with "__blank__". This holds the shape and the few readings the main frame needs; the
// operations on panes and tabs build on it.

export const HOME_PATH = '__home__';
export const TRACKER_PATH = '__tracker__';
export const CALENDAR_PATH = '__calendar__';
export const BLANK_PREFIX = '__blank__';

export interface Tab {
  id: string;
  path: string[];
  pinned?: boolean;
}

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
  direction: 'row' | 'column';
  children: [PaneNode, PaneNode];
  sizes?: [number, number];
}

export type PaneNode = PaneLeaf | PaneSplit;

export interface SplitTree {
  root: PaneNode;
  focusedContainerId: string;
}

let counter = 0;
export function newId(prefix: string): string {
  counter += 1;
  return `${prefix}_${Date.now().toString(36)}_${counter}`;
}

export function pinnedTabs(): Tab[] {
  return [
    { id: 'tab_home', path: [HOME_PATH], pinned: true },
    { id: 'tab_tracker', path: [TRACKER_PATH], pinned: true },
    { id: 'tab_calendar', path: [CALENDAR_PATH], pinned: true },
  ];
}

/** A single pane with the pinned tabs, Home active. */
export function createSplitTree(): SplitTree {
  const leaf: PaneLeaf = {
    type: 'leaf',
    id: newId('pane'),
    tabs: pinnedTabs(),
    activeTabId: 'tab_home',
    history: [[HOME_PATH]],
    historyIndex: 0,
  };
  return { root: leaf, focusedContainerId: leaf.id };
}

export function leaves(node: PaneNode): PaneLeaf[] {
  return node.type === 'leaf' ? [node] : [...leaves(node.children[0]), ...leaves(node.children[1])];
}

export function focusedLeaf(tree: SplitTree): PaneLeaf {
  const all = leaves(tree.root);
  return all.find((leaf) => leaf.id === tree.focusedContainerId) ?? all[0];
}

export function rightmostLeaf(tree: SplitTree): PaneLeaf {
  const all = leaves(tree.root);
  return all[all.length - 1];
}

/** The pane's active tab, or its first tab when none is active. */
export function shownTab(leaf: PaneLeaf | null | undefined): Tab | null {
  if (!leaf) return null;
  return leaf.tabs.find((tab) => tab.id === leaf.activeTabId) ?? leaf.tabs[0] ?? null;
}

export function activeTab(leaf: PaneLeaf | null | undefined): Tab | null {
  if (!leaf || !leaf.activeTabId) return null;
  return leaf.tabs.find((tab) => tab.id === leaf.activeTabId) ?? null;
}

/** Shows Home in the focused pane, optionally without a history entry. */
export function showHome(tree: SplitTree, withHistory = true): void {
  const leaf = focusedLeaf(tree);
  let home = leaf.tabs.find((tab) => tab.path.length === 1 && tab.path[0] === HOME_PATH);
  if (!home) {
    home = { id: 'tab_home', path: [HOME_PATH], pinned: true };
    leaf.tabs.unshift(home);
  }
  leaf.activeTabId = home.id;
  if (withHistory) {
    leaf.history = [...leaf.history.slice(0, leaf.historyIndex + 1), [HOME_PATH]];
    leaf.historyIndex = leaf.history.length - 1;
  }
}
