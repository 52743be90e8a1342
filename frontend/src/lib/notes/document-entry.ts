// A page's content as the store holds it while the page is open, and which ids name pages at
// all (the pinned views and blank tabs do not).
import { BLANK_PREFIX, CALENDAR_PATH, HOME_PATH, TRACKER_PATH } from '$lib/panes/tab-paths';
import { lastSegment, withoutMd } from '$lib/tree/tree-rules';

export interface DocumentEntry {
  content: string;
  title: string;
  coverImage?: string | null;
  coverWidth: string;
  lastAccessedAt?: string | null;
}

const NOT_PAGES = new Set(['', HOME_PATH, TRACKER_PATH, CALENDAR_PATH]);

export const isNoteId = (id: string | null | undefined): id is string =>
  !!id && !NOT_PAGES.has(id) && !id.startsWith(BLANK_PREFIX);

/** A page's title: its name, without ".md". */
export const titleOf = (id: string) => withoutMd(lastSegment(id));

/** The entry of a page as the native side read it, with the defaults for what it lacks. */
export function fromRead(id: string, note: Record<string, unknown>): DocumentEntry {
  return {
    content: typeof note.content === 'string' ? note.content : '',
    title: titleOf(id),
    coverImage: typeof note.coverImage === 'string' ? note.coverImage : null,
    coverWidth: typeof note.coverWidth === 'string' && note.coverWidth ? note.coverWidth : 'contained',
    lastAccessedAt: typeof note.lastAccessedAt === 'string' ? note.lastAccessedAt : null,
  };
}
