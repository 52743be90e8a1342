// Small rules of the editor page, kept apart from the component so they can be checked alone.
import { lastSegment, parentOf, withoutMd } from '$lib/tree/tree-rules';

/** How long after a load or switch changes are still ignored. */
export const LOAD_SETTLE_MS = 150;

export type SaveState = 'saving' | 'saved' | 'unsaved';

/** The save state shown for a page's store entry ("saved" when the store has none). */
export function saveStateOf(entry: string | undefined): SaveState {
  if (entry === undefined || entry === 'saved') return 'saved';
  return entry === 'saving' ? 'saving' : 'unsaved';
}

/** The note's name: the last path part without ".md". */
export const nameOf = (path: string) => withoutMd(lastSegment(path.replace(/\\/g, '/')));

/** The folder holding the note ("" at the top level). */
export const folderOf = (path: string) => parentOf(path.replace(/\\/g, '/'));

export interface PaneFocus {
  readonly splitTree: { readonly focusedContainerId: string | null };
  focusedPane: string;
}

/** Whether `pane` (a container id, or "left"/"right" for the two first panes) has the focus. */
export const isFocusedPane = (panes: PaneFocus, pane: string) =>
  panes.splitTree.focusedContainerId === pane || panes.focusedPane === pane;

/** Makes `pane` the focused container unless it is already. */
export function focusPane(panes: PaneFocus, pane: string): void {
  if (!isFocusedPane(panes, pane)) panes.focusedPane = pane;
}

/**
 * How far the scroll area moves so the cursor stays comfortable: its bottom no lower than two
 * thirds of the area, its top at least 40 px below the area's top. 0 when it is fine.
 */
export function cursorScrollDelta(cursor: { top: number; bottom: number }, area: { top: number; height: number }): number {
  const limit = (area.height * 2) / 3;
  const bottom = cursor.bottom - area.top;
  if (bottom > limit) return bottom - limit;
  const top = cursor.top - area.top;
  return top < 40 ? top - 40 : 0;
}
