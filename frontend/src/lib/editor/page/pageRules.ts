// Small rules of the editor page, kept apart from the component so they can be checked alone.
import { lastSegment, parentOf, withoutMd } from '$lib/stores/workspace/tree-rules';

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
