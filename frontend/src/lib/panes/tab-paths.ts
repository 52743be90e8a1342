// Tab paths and identifiers of the pane layout. Home, Tracker and Calendar are pinned views
// whose paths are one segment each; a blank ("new") tab's path begins with "__blank__".

export const HOME_PATH = '__home__';
export const TRACKER_PATH = '__tracker__';
export const CALENDAR_PATH = '__calendar__';
export const BLANK_PREFIX = '__blank__';

/** The pinned views, in the order they lead every pane. */
export const PINNED_VIEWS = [HOME_PATH, TRACKER_PATH, CALENDAR_PATH] as const;

export interface Tab {
  id: string;
  path: string[];
}

export function pinnedViewOf(tab: Tab): string | null {
  if ((PINNED_VIEWS as readonly string[]).includes(tab.id)) return tab.id;
  const first = tab.path[0];
  return (PINNED_VIEWS as readonly string[]).includes(first) ? first : null;
}

export const isPinnedTab = (tab: Tab) => pinnedViewOf(tab) !== null;
export const isBlankTab = (tab: Tab) => (tab.path[0] ?? '').startsWith(BLANK_PREFIX);
export const isPageTab = (tab: Tab) => !isPinnedTab(tab) && !isBlankTab(tab);

/** A path's first segment names a view of the program's own ("__home__", blank tabs, ...). */
export const isSpecialPath = (path: readonly string[]) => (path[0] ?? '').startsWith('__');

export const joinPath = (path: readonly string[]) => path.join('/');

/** True when `path` equals `base` or lies under it ("/"-joined texts). */
export const isAtOrUnder = (path: string, base: string) => path === base || path.startsWith(`${base}/`);

const base36 = (length: number) =>
  Array.from({ length }, () => Math.floor(Math.random() * 36).toString(36)).join('');

/** "container_", "split_" or "tab_" + milliseconds + "_" + 4 random base-36 characters. */
export function layoutId(prefix: 'container' | 'split' | 'tab'): string {
  return `${prefix}_${Date.now()}_${base36(4)}`;
}

/** A blank tab's id: "tab_blank_" + milliseconds, with 5 random characters from the new-tab command. */
export function blankTabId(fromCommand = false): string {
  return fromCommand ? `tab_blank_${Date.now()}_${base36(5)}` : `tab_blank_${Date.now()}`;
}

export function blankTab(id = blankTabId()): Tab {
  return { id, path: [BLANK_PREFIX, id] };
}
