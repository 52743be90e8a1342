// The tab strip's rules: which tabs it lists and under what name, how a tab looks from the
// state of its pane, where the tab menu opens, and how a dragged tab reorders its pane.
import type { PaneLeaf, SplitTree } from '$lib/panes/split-tree.svelte';
import { PINNED_VIEWS, isBlankTab, isPinnedTab, type Tab } from '$lib/panes/tab-paths';

export type TabLook = 'focused-active' | 'active-elsewhere' | 'inactive';

export function tabDisplayName(tab: Tab): string {
  if (isBlankTab(tab)) return 'New Tab';
  const last = tab.path[tab.path.length - 1];
  return last ? last.replace(/\.md$/i, '') || 'Untitled' : 'Untitled';
}

/** Every tab of every pane, in pane order, but the three views (they have buttons of their own). */
export function stripTabs(tabs: readonly Tab[]): Tab[] {
  return tabs.filter((tab) => tab.path.length > 0 && !(PINNED_VIEWS as readonly string[]).includes(tab.path[0]));
}

/** The pane of a tab: the one holding its id, else one whose tab's first segment is that id. */
export function paneOfTab(tree: SplitTree, id: string): PaneLeaf | undefined {
  return tree.leaves.find((leaf) => leaf.tabs.some((tab) => tab.id === id)) ??
    tree.leaves.find((leaf) => leaf.tabs.some((tab) => tab.path[0] === id));
}

export function tabLook(tree: SplitTree, id: string): TabLook {
  const pane = paneOfTab(tree, id);
  if (!pane) return 'inactive';
  const active = pane.tabs.find((tab) => tab.id === pane.activeTabId);
  if (!active || (active.id !== id && active.path[0] !== id)) return 'inactive';
  return pane.id === tree.focusedLeaf?.id ? 'focused-active' : 'active-elsewhere';
}

export const TAB_MENU_SIZE = { width: 175, height: 160 };

export function tabMenuPosition(x: number, y: number, view = { width: 1000, height: 800 }): { x: number; y: number } {
  return { x: Math.min(x, view.width - TAB_MENU_SIZE.width), y: Math.min(y, view.height - TAB_MENU_SIZE.height) };
}

/** The strip after dragging the tab at `from` over the tab at `to`. */
export function reorderedStrip(strip: readonly Tab[], from: number, to: number): Tab[] {
  const list = [...strip];
  const [moved] = list.splice(from, 1);
  if (moved) list.splice(to, 0, moved);
  return list;
}

/** A pane's tabs after a strip reorder: its views first, then its strip tabs in the new order, then the rest. */
export function paneTabsInStripOrder(paneTabs: readonly Tab[], strip: readonly Tab[]): Tab[] {
  const own = new Set(paneTabs.map((tab) => tab.id));
  const pinned = paneTabs.filter(isPinnedTab);
  const ordered = strip.filter((tab) => own.has(tab.id) && !isPinnedTab(tab));
  const placed = new Set([...pinned, ...ordered].map((tab) => tab.id));
  return [...pinned, ...ordered, ...paneTabs.filter((tab) => !placed.has(tab.id))];
}
