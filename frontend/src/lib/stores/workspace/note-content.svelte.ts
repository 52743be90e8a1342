// The content of open pages: read once and cached, edits held in memory and written 4 seconds
// after the last change (at once when asked, and before the application closes). A write that
// fails keeps the edit, marks the page with the failure and tries again later; edits that
// cannot be written before their workspace goes away are stashed for that workspace.
import { errorText } from '$lib/client/bridge';
import { kestryAPI } from '$lib/client/kestry-api';
import { normalizeWorkspacePath } from '$lib/workspace/paths';
import { WorkspacePanes } from './panes.svelte';
import { dropStashedEdit, rekeyStashedEdits, stashEdit, stashedEdits } from '$lib/notes/save-stash';
import type { DocumentEntry } from './state.svelte';
import { BLANK_PREFIX, CALENDAR_PATH, HOME_PATH, TRACKER_PATH, isPageTab, joinPath } from '$lib/panes/tab-paths';
import {
  entryName,
  isFolderEntry,
  lastSegment,
  nameKey,
  renamedPath,
  withoutMd,
} from '$lib/tree/tree-rules';
import type { WorkspaceTree } from '$lib/client/types';

export const SAVE_DELAY_MS = 4_000;
export const SAVE_RETRY_MAX_MS = 60_000;

const NOT_PAGES = new Set(['', HOME_PATH, TRACKER_PATH, CALENDAR_PATH]);
export const isNoteId = (id: string | null | undefined): id is string =>
  !!id && !NOT_PAGES.has(id) && !id.startsWith(BLANK_PREFIX);

const titleOf = (id: string) => withoutMd(lastSegment(id));

function fromRead(id: string, note: Record<string, unknown>): DocumentEntry {
  return {
    content: typeof note.content === 'string' ? note.content : '',
    title: titleOf(id),
    coverImage: typeof note.coverImage === 'string' ? note.coverImage : null,
    coverWidth: typeof note.coverWidth === 'string' && note.coverWidth ? note.coverWidth : 'contained',
    lastAccessedAt: typeof note.lastAccessedAt === 'string' ? note.lastAccessedAt : null,
  };
}

export abstract class WorkspaceNoteContent extends WorkspacePanes {
  /** Writes running now, by page; a flush before exit waits for them too. */
  protected inFlightSaves = new Map<string, Promise<boolean>>();
  /** Failed writes in a row, by page: the retry waits longer each time. */
  protected saveAttempts = new Map<string, number>();

  // ---- Reading ----

  async loadNoteContent(id: string): Promise<DocumentEntry | undefined> {
    if (!isNoteId(id)) return undefined;
    const cached = this.documents[id];
    if (cached && typeof cached.content === 'string') {
      if (!this.savingPaths[id]) this.setSaveState(id, this.pendingSaves.has(id) ? 'idle' : 'saved');
      return cached;
    }
    const running = this.inFlightNoteLoads.get(id);
    if (running) return (await running) as DocumentEntry | undefined;
    const read = (async () => {
      try {
        const note = await kestryAPI.readNote(id);
        if (!note) return undefined;
        const record = fromRead(id, note);
        const pending = this.pendingSaves.get(id);
        if (pending) {
          const filled = {
            ...pending,
            coverImage: pending.coverImage ?? record.coverImage,
            coverWidth: pending.coverWidth || record.coverWidth,
          };
          this.pendingSaves.set(id, filled);
          this.documents = { ...this.documents, [id]: filled };
          return filled;
        }
        this.documents = { ...this.documents, [id]: record };
        this.setSaveState(id, 'saved');
        return record;
      } catch (error) {
        console.error('Error reading note content:', error);
        return undefined;
      } finally {
        this.inFlightNoteLoads.delete(id);
      }
    })();
    this.inFlightNoteLoads.set(id, read);
    return read;
  }

  async preloadOpenTabs(): Promise<void> {
    const pages = this.splitTree.allTabs.filter(isPageTab).map((tab) => joinPath(tab.path));
    await Promise.allSettled([...new Set(pages)].map((id) => this.loadNoteContent(id)));
  }

  async reloadNoteContentFromSync(id: string): Promise<void> {
    if (!isNoteId(id) || this.pendingSaves.has(id) || this.savingPaths[id] === 'saving' || this.inFlightSaves.has(id)) return;
    try {
      const note = await kestryAPI.readNote(id);
      if (!note || this.pendingSaves.has(id) || this.inFlightSaves.has(id)) return;
      const fresh = fromRead(id, note);
      const current = this.documents[id];
      if (
        !current ||
        current.content !== fresh.content ||
        (current.coverImage ?? null) !== fresh.coverImage ||
        (current.coverWidth || 'contained') !== fresh.coverWidth
      ) {
        this.documents = { ...this.documents, [id]: { ...current, ...fresh } };
        this.setSaveState(id, 'saved');
      }
    } catch (error) {
      console.error('Error reloading synced note content:', error);
    }
  }

  // ---- Editing and saving ----

  async updateDocument(
    id: string,
    changes: Partial<Pick<DocumentEntry, 'content' | 'coverImage' | 'coverWidth'>>,
    options: { immediate?: boolean } = {},
  ): Promise<void> {
    if (!id || id.startsWith('__')) return;
    if (!this.documents[id] && this.inFlightNoteLoads.has(id)) {
      try {
        await this.inFlightNoteLoads.get(id);
      } catch (error) {
        console.error('Error waiting for in-flight note load before updating:', error);
      }
    }
    const cached = this.documents[id];
    const differs = (Object.keys(changes) as Array<keyof typeof changes>).some(
      (key) => changes[key] !== undefined && changes[key] !== cached?.[key],
    );
    if (!differs && !options.immediate) return;
    const merged: DocumentEntry = {
      ...(cached ?? { content: '', title: titleOf(id), coverWidth: 'contained' }),
      ...Object.fromEntries(Object.entries(changes).filter(([, value]) => value !== undefined)),
    };
    this.documents = { ...this.documents, [id]: merged };
    this.pendingSaves.set(id, merged);
    this.setSaveState(id, 'idle');
    this.cancelSaveTimer(id);
    if (options.immediate) await this.flushDocumentSave(id);
    else this.scheduleSave(id, SAVE_DELAY_MS);
  }

  /** Writes the page's pending edit now; true when nothing is left to write. */
  async flushDocumentSave(id: string): Promise<boolean> {
    this.cancelSaveTimer(id);
    const running = this.inFlightSaves.get(id);
    if (running) {
      await running;
      if (!this.pendingSaves.has(id)) return !this.saveErrors[id];
    }
    const record = this.pendingSaves.get(id);
    if (!record) {
      if (!this.inFlightSaves.has(id)) this.setSaveState(id, 'saved');
      return true;
    }
    this.pendingSaves.delete(id);
    this.setSaveState(id, 'saving');
    this.recents.recordPageUpdate(id);
    const workspace = this.session.workspacePath;
    const save = this.writeNote(id, record, workspace);
    this.inFlightSaves.set(id, save);
    try {
      return await save;
    } finally {
      if (this.inFlightSaves.get(id) === save) this.inFlightSaves.delete(id);
    }
  }

  async flushAllPendingSaves(): Promise<void> {
    const ids = new Set([...this.pendingSaves.keys(), ...this.saveTimeouts.keys(), ...this.inFlightSaves.keys()]);
    await Promise.allSettled([...ids].map((id) => this.flushDocumentSave(id)));
  }

  hasPendingSaves(): boolean {
    return this.pendingSaves.size > 0 || this.saveTimeouts.size > 0 || this.inFlightSaves.size > 0;
  }

  /** Before the window goes: write everything, and keep whatever could not be written. */
  async flushBeforeExit(): Promise<void> {
    await this.flushAllPendingSaves();
    this.stashPendingSaves();
  }

  /** Moves every pending edit of the open workspace into the stash (nothing is written). */
  stashPendingSaves(): void {
    const key = normalizeWorkspacePath(this.session.workspacePath);
    if (!key) return;
    for (const [id, record] of this.pendingSaves) stashEdit(key, id, record);
  }

  /**
   * Brings back the edits stashed for the open workspace: those whose page already holds the
   * same text are dropped, the others become pending again and are written at once.
   */
  async restoreStashedEdits(): Promise<void> {
    const key = normalizeWorkspacePath(this.session.workspacePath);
    const edits = Object.entries(stashedEdits(key));
    for (const [id, edit] of edits) {
      const stored = await kestryAPI.readNote(id);
      if (normalizeWorkspacePath(this.session.workspacePath) !== key) return;
      if (stored && stored.content === edit.content) {
        dropStashedEdit(key, id, edit.content);
        continue;
      }
      const base = stored ? fromRead(id, stored) : { content: '', title: titleOf(id), coverWidth: 'contained' };
      const record: DocumentEntry = {
        ...base,
        content: edit.content,
        coverImage: edit.coverImage ?? base.coverImage ?? null,
        coverWidth: edit.coverWidth || base.coverWidth,
      };
      this.documents = { ...this.documents, [id]: record };
      this.pendingSaves.set(id, record);
      this.setSaveState(id, 'idle');
      await this.flushDocumentSave(id);
    }
  }

  protected cancelSaveTimer(id: string): void {
    const timer = this.saveTimeouts.get(id);
    if (timer !== undefined) clearTimeout(timer);
    this.saveTimeouts.delete(id);
  }

  protected scheduleSave(id: string, delay: number): void {
    this.cancelSaveTimer(id);
    this.saveTimeouts.set(
      id,
      setTimeout(() => {
        this.saveTimeouts.delete(id);
        void this.flushDocumentSave(id);
      }, delay),
    );
  }

  protected setSaveState(id: string, state: 'idle' | 'saving' | 'saved'): void {
    if (this.savingPaths[id] !== state) this.savingPaths = { ...this.savingPaths, [id]: state };
  }

  protected clearSaveError(id: string): void {
    if (!(id in this.saveErrors)) return;
    const { [id]: _gone, ...rest } = this.saveErrors;
    this.saveErrors = rest;
  }

  /** Forgets a page's edits and save bookkeeping (the page is gone). */
  protected dropPendingSave(id: string): void {
    this.cancelSaveTimer(id);
    this.pendingSaves.delete(id);
    this.saveAttempts.delete(id);
    this.clearSaveError(id);
    const { [id]: _gone, ...rest } = this.savingPaths;
    this.savingPaths = rest;
  }

  private async writeNote(id: string, record: DocumentEntry, workspace: string | null): Promise<boolean> {
    try {
      await kestryAPI.saveNote(id, record.content, {
        coverImage: record.coverImage ?? null,
        coverWidth: record.coverWidth ?? null,
      });
      this.saveAttempts.delete(id);
      this.clearSaveError(id);
      dropStashedEdit(normalizeWorkspacePath(workspace), id, record.content);
      this.setSaveState(id, this.pendingSaves.has(id) ? 'idle' : 'saved');
      if (this.tags.activeTagFilter) void this.tags.updateMatchingTagPages();
      return true;
    } catch (error) {
      console.error('Error saving document:', error);
      await this.keepFailedEdit(id, record, workspace, errorText(error));
      return false;
    }
  }

  /** A failed write: the edit stays (a newer one wins), the failure shows and a retry waits. */
  private async keepFailedEdit(id: string, record: DocumentEntry, workspace: string | null, message: string) {
    const key = normalizeWorkspacePath(workspace);
    if (normalizeWorkspacePath(this.session.workspacePath) !== key) {
      // The workspace was closed or lost meanwhile: keep the edit for when it is back.
      stashEdit(key, id, record);
      return;
    }
    if (!this.pendingSaves.has(id)) this.pendingSaves.set(id, record);
    this.setSaveState(id, 'idle');
    this.saveErrors = { ...this.saveErrors, [id]: message };
    const attempts = (this.saveAttempts.get(id) ?? 0) + 1;
    this.saveAttempts.set(id, attempts);
    this.scheduleSave(id, Math.min(SAVE_DELAY_MS * 2 ** (attempts - 1), SAVE_RETRY_MAX_MS));
    if (workspace && !(await kestryAPI.isWorkspaceInitialized(workspace))) {
      if (normalizeWorkspacePath(this.session.workspacePath) === key) this.handleWorkspaceMissing(workspace);
    }
  }

  // ---- Renames from here and from other devices ----

  /**
   * Every stored path follows a rename (both without ".md"): tabs and histories, favourites,
   * hidden pages, open documents, folders, the new-page folder, the selection and pending edits.
   */
  protected followRename(oldId: string, newId: string, storeHidden: boolean): void {
    const map = (path: string) => renamedPath(path, oldId, newId);
    this.splitTree.updateTabPaths(map);

    this.favorites.followRename(map);
    this.tree.followRename(map, storeHidden);
    const documents: Record<string, DocumentEntry> = {};
    for (const [id, doc] of Object.entries(this.documents)) {
      const target = map(id);
      documents[target] = target === id ? doc : { ...doc, title: titleOf(target) };
    }
    this.documents = documents;
    for (const [id, record] of [...this.pendingSaves]) {
      const target = map(id);
      if (target === id) continue;
      this.pendingSaves.delete(id);
      this.pendingSaves.set(target, this.documents[target] ?? record);
      if (this.saveTimeouts.has(id)) {
        this.cancelSaveTimer(id);
        this.scheduleSave(target, SAVE_DELAY_MS);
      }
    }
    rekeyStashedEdits(normalizeWorkspacePath(this.session.workspacePath), map);

    if (this.newPageSpecificFolder && map(this.newPageSpecificFolder) !== this.newPageSpecificFolder) {
      this.setNewPageSpecificFolder(map(this.newPageSpecificFolder));
    }
    this.persistCurrentState();
  }

  applyRemotePathRename(oldId: string, newId: string): void {
    const from = withoutMd(oldId ?? '');
    const to = withoutMd(newId ?? '');
    if (!from || !to || from === to) return;
    this.followRename(from, to, false);
  }

  // ---- Looking pages up ----

  resolvePageId(id: string | null | undefined): string {
    if (!id) return '';
    const bare = withoutMd(id).trim();
    if (this.recents.pageRenameMap[bare]) return this.recents.pageRenameMap[bare];
    const resolved = this.resolveNotePath(bare);
    return resolved ? joinPath(resolved) : bare;
  }

  resolveNotePath(id: string | null | undefined): string[] | null {
    if (!id) return null;
    const key = withoutMd(id).toLowerCase();
    const renamed = Object.entries(this.recents.pageRenameMap).find(([from]) => from.toLowerCase() === key);
    if (renamed) return renamed[1].split('/');

    const inScope = (nodes: Record<string, unknown>[], titles: string[]): string[] | null => {
      for (const node of nodes) {
        const title = typeof node.title === 'string' ? node.title : '';
        const path = [...titles, title];
        const nodeId = typeof node.id === 'string' ? withoutMd(node.id).toLowerCase() : '';
        if (nodeId === key || title.toLowerCase() === key) return path;
        const children = Array.isArray(node.children) ? (node.children as Record<string, unknown>[]) : [];
        const found = inScope(children, path);
        if (found) return found;
      }
      return null;
    };
    const scoped = inScope(this.scopeTree, []);
    if (scoped) return scoped;

    const inTree = (entries: WorkspaceTree, prefix: string[]): string[] | null => {
      for (const entry of entries) {
        if (isFolderEntry(entry)) {
          const found = inTree(entry.slice(1) as WorkspaceTree, [...prefix, entry[0]]);
          if (found) return found;
          continue;
        }
        const segments = [...prefix, withoutMd(entryName(entry))];
        if (nameKey(entryName(entry)) === key || joinPath(segments).toLowerCase() === key) return segments;
      }
      return null;
    };
    const inWorkspace = inTree(this.tree.entries, []);
    if (inWorkspace) return inWorkspace;

    const cached = Object.keys(this.documents).find(
      (docId) => withoutMd(docId).toLowerCase() === key || titleOf(docId).toLowerCase() === key,
    );
    return cached ? withoutMd(cached).split('/') : null;
  }
}
