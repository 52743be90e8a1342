// Edits that could not be written when their workspace went away (possibly only for a moment:
// a network drive, a sync tool moving the folder) or when the window closed. They wait in
// local storage under the workspace's normalised path and the page id, and are written again
// only when that same workspace is open.
import { isPlainObject, readStoredJson, writeStoredJson } from '$lib/stores/storage';

export const STASH_KEY = 'kestry_unsaved_edits';

export interface StashedEdit {
  content: string;
  coverImage?: string | null;
  coverWidth?: string | null;
  stashedAt: number;
}

type Stash = Record<string, Record<string, StashedEdit>>;

function readStash(): Stash {
  const value = readStoredJson(STASH_KEY);
  if (!isPlainObject(value)) return {};
  const stash: Stash = {};
  for (const [workspace, pages] of Object.entries(value)) {
    if (!isPlainObject(pages)) continue;
    for (const [page, edit] of Object.entries(pages)) {
      if (isPlainObject(edit) && typeof edit.content === 'string') {
        (stash[workspace] ??= {})[page] = edit as unknown as StashedEdit;
      }
    }
  }
  return stash;
}

function writeStash(stash: Stash): void {
  for (const workspace of Object.keys(stash)) if (Object.keys(stash[workspace]).length === 0) delete stash[workspace];
  writeStoredJson(STASH_KEY, stash);
}

/** Keeps an edit of a page of the workspace (normalised path); a later edit replaces it. */
export function stashEdit(workspace: string, pageId: string, edit: Omit<StashedEdit, 'stashedAt'>): void {
  if (!workspace || !pageId) return;
  const stash = readStash();
  (stash[workspace] ??= {})[pageId] = {
    content: edit.content,
    coverImage: edit.coverImage ?? null,
    coverWidth: edit.coverWidth ?? null,
    stashedAt: Date.now(),
  };
  writeStash(stash);
}

/** The edits waiting for one workspace (normalised path). */
export function stashedEdits(workspace: string): Record<string, StashedEdit> {
  return workspace ? { ...(readStash()[workspace] ?? {}) } : {};
}

/** Forgets a page's edit, only when it still holds `content` (when given): a newer one stays. */
export function dropStashedEdit(workspace: string, pageId: string, content?: string): void {
  const stash = readStash();
  const edit = stash[workspace]?.[pageId];
  if (!edit || (content !== undefined && edit.content !== content)) return;
  delete stash[workspace][pageId];
  writeStash(stash);
}

/** Moves or drops the edits of pages at or under a path after a rename or a delete. */
export function rekeyStashedEdits(workspace: string, map: (pageId: string) => string | null): void {
  const stash = readStash();
  const pages = stash[workspace];
  if (!pages) return;
  const next: Record<string, StashedEdit> = {};
  let changed = false;
  for (const [page, edit] of Object.entries(pages)) {
    const target = map(page);
    if (target !== page) changed = true;
    if (target) next[target] = edit;
  }
  if (!changed) return;
  stash[workspace] = next;
  writeStash(stash);
}
