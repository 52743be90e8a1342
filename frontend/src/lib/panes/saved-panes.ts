// The panes' tabs as local storage keeps them between runs in the older record of one pane
// (the split tree itself is stored whole), and the times the window was last closed and used,
// which the start-up timeout counts from.
import { readStored, readStoredJson, removeStored, writeStored, writeStoredJson } from '$lib/stores/storage';
import { shownTab, type SplitTree } from './split-tree.svelte';
import { HOME_PATH, joinPath, type Tab } from './tab-paths';

export const SAVED_TAB_KEYS = [
  'kestry_last_tabs',
  'kestry_last_active_path',
  'kestry_last_active_tab_id',
  'kestry_last_active_path_right',
];

const LAST_USE_KEYS = ['kestry_last_closed_timestamp', 'kestry_last_activity_timestamp'];

/** Every tab but Home, and the tabs the two first panes show. */
export function writeLastTabs(tree: SplitTree): void {
  const tabs = tree.allTabs.filter((tab) => tab.path[0] !== HOME_PATH).map((tab) => ({ id: tab.id, path: [...tab.path] }));
  if (tabs.length > 0) writeStoredJson('kestry_last_tabs', tabs);
  else removeStored('kestry_last_tabs');
  const primaryTab = shownTab(tree.primaryLeaf);
  if (primaryTab && primaryTab.path[0] !== HOME_PATH) writeStored('kestry_last_active_path', joinPath(primaryTab.path));
  else removeStored('kestry_last_active_path');
  if (primaryTab && tabs.some((tab) => tab.id === primaryTab.id)) writeStored('kestry_last_active_tab_id', primaryTab.id);
  else removeStored('kestry_last_active_tab_id');
  const secondaryTab = shownTab(tree.secondaryLeaf);
  if (secondaryTab && secondaryTab.path[0] !== HOME_PATH) {
    writeStored('kestry_last_active_path_right', joinPath(secondaryTab.path));
  } else {
    removeStored('kestry_last_active_path_right');
  }
}

/** The saved tabs that still exist and the one to show (Home when none was active); null when none is left. */
export function readLastTabs(exists: (tab: Tab) => boolean): { tabs: Tab[]; activeTabId: string } | null {
  const stored = readStoredJson('kestry_last_tabs');
  const entries = (Array.isArray(stored) ? stored : []).filter(
    (entry): entry is Tab =>
      !!entry &&
      typeof entry.id === 'string' &&
      Array.isArray(entry.path) &&
      entry.path.length > 0 &&
      entry.path.every((s: unknown) => typeof s === 'string' && s !== '') &&
      entry.path[0] !== HOME_PATH &&
      exists(entry),
  );
  if (entries.length === 0) return null;
  const activePath = readStored('kestry_last_active_path');
  const activeId = readStored('kestry_last_active_tab_id');
  let active: Tab | undefined;
  if (activePath && activePath !== HOME_PATH) {
    active =
      entries.find((entry) => entry.id === activeId) ??
      entries.find((entry) => joinPath(entry.path) === activePath) ??
      entries[entries.length - 1];
  }
  return { tabs: entries, activeTabId: active?.id ?? HOME_PATH };
}

export function stampLastUse(): void {
  const now = String(Date.now());
  for (const key of LAST_USE_KEYS) writeStored(key, now);
}

/** True when the window was last closed or used at least `minutes` ago (false when never). */
export function lastUseOlderThan(minutes: number): boolean {
  const stamps = LAST_USE_KEYS.map((key) => Number(readStored(key))).filter((n) => Number.isFinite(n) && n > 0);
  if (stamps.length === 0) return false;
  return Date.now() - Math.max(...stamps) >= minutes * 60_000;
}
