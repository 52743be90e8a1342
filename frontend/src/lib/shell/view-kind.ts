// What the main area shows, from the path of the rightmost pane's tab.
import { BLANK_PREFIX, CALENDAR_PATH, HOME_PATH, TRACKER_PATH } from '$lib/panes/tab-paths';

export type ViewKind = 'home' | 'tracker' | 'calendar' | 'blank' | 'editor';

export function viewKindOf(path: string | null | undefined): ViewKind {
  if (!path || path === HOME_PATH) return 'home';
  if (path === TRACKER_PATH) return 'tracker';
  if (path === CALENDAR_PATH) return 'calendar';
  if (path.startsWith(BLANK_PREFIX)) return 'blank';
  return 'editor';
}
