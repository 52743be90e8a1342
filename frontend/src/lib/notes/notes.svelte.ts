// The content of open pages: read once and cached, edits held in memory and written 4 seconds
// after the last change (at once when asked, and before the application closes). A write that
// fails keeps the edit, marks the page with the failure and tries again later; edits that
// cannot be written before their workspace goes away are stashed for that workspace.
import { errorText } from '$lib/client/bridge';
import { kestryAPI } from '$lib/client/kestry-api';
import type { Recents } from '$lib/recents/recents.svelte';
import { isAtOrUnder } from '$lib/panes/tab-paths';
import { lastSegment } from '$lib/tree/tree-rules';
import { normalizeWorkspacePath } from '$lib/workspace/paths';
import type { WorkspaceSession } from '$lib/workspace/session.svelte';
import { fromRead, isNoteId, titleOf, type DocumentEntry } from './document-entry';
import { dropStashedEdit, rekeyStashedEdits, stashEdit, stashedEdits } from './save-stash';

export const SAVE_DELAY_MS = 4_000;
export const SAVE_RETRY_MAX_MS = 60_000;

export type SaveState = 'idle' | 'saving' | 'saved';

export interface NotesDeps {
  /** A page was written (the tag filter reads its matches again). */
  onSaved(): void;
  /** A write failed and the workspace folder turned out to be gone. */
  onWorkspaceMissing(path: string): void;
}

export class Notes {
  documents = $state<Record<string, DocumentEntry>>({});
  /** Titles being typed for pages, before their rename is written. */
  temporaryTitles = $state<Record<string, string>>({});
  savingPaths = $state<Record<string, SaveState>>({});
  /** Pages whose last save failed, with the failure's text; the save is retried. */
  saveErrors = $state<Record<string, string>>({});
  /** a heading (slug, else text) the next page opened should jump to once loaded */
  pendingHeadingScroll = $state<string | null>(null);

  // Not observable: the save machinery's own bookkeeping.
  readonly pendingSaves = new Map<string, DocumentEntry>();
  readonly saveTimeouts = new Map<string, ReturnType<typeof setTimeout>>();
  readonly inFlightNoteLoads = new Map<string, Promise<unknown>>();
  /** Writes running now, by page; a flush before exit waits for them too. */
  private readonly inFlightSaves = new Map<string, Promise<boolean>>();
  /** Failed writes in a row, by page: the retry waits longer each time. */
  private readonly saveAttempts = new Map<string, number>();

  constructor(
    private readonly session: Pick<WorkspaceSession, 'workspacePath'>,
    private readonly recents: Pick<Recents, 'recordPageUpdate'>,
    private readonly deps: NotesDeps,
  ) {}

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

  /** Writes every pending edit now; false when one of them could not be written. */
  async flushAllPendingSaves(): Promise<boolean> {
    const ids = new Set([...this.pendingSaves.keys(), ...this.saveTimeouts.keys(), ...this.inFlightSaves.keys()]);
    const written = await Promise.allSettled([...ids].map((id) => this.flushDocumentSave(id)));
    return written.every((result) => result.status === 'fulfilled' && result.value);
  }

  hasPendingSaves(): boolean {
    return this.pendingSaves.size > 0 || this.saveTimeouts.size > 0 || this.inFlightSaves.size > 0;
  }

  /** Before the window goes: write everything, and keep whatever could not be written. */
  async flushBeforeExit(): Promise<boolean> {
    const written = await this.flushAllPendingSaves();
    this.stashPendingSaves();
    return written;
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

  private cancelSaveTimer(id: string): void {
    const timer = this.saveTimeouts.get(id);
    if (timer !== undefined) clearTimeout(timer);
    this.saveTimeouts.delete(id);
  }

  private scheduleSave(id: string, delay: number): void {
    this.cancelSaveTimer(id);
    this.saveTimeouts.set(
      id,
      setTimeout(() => {
        this.saveTimeouts.delete(id);
        void this.flushDocumentSave(id);
      }, delay),
    );
  }

  private setSaveState(id: string, state: SaveState): void {
    if (this.savingPaths[id] !== state) this.savingPaths = { ...this.savingPaths, [id]: state };
  }

  private clearSaveError(id: string): void {
    if (!(id in this.saveErrors)) return;
    const { [id]: _gone, ...rest } = this.saveErrors;
    this.saveErrors = rest;
  }

  /** Forgets a page's edits and save bookkeeping (the page is gone). */
  private dropPendingSave(id: string): void {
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
      this.deps.onSaved();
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
      if (normalizeWorkspacePath(this.session.workspacePath) === key) this.deps.onWorkspaceMissing(workspace);
    }
  }

  // ---- Titles being typed ----

  setTemporaryTitle(pageId: string, title: string): void {
    this.temporaryTitles = { ...this.temporaryTitles, [pageId]: title };
  }

  clearTemporaryTitle(pageId: string): void {
    const { [pageId]: _dropped, ...rest } = this.temporaryTitles;
    this.temporaryTitles = rest;
  }

  // ---- Pages renamed, created and deleted ----

  /** Open pages and their pending edits follow a rename (`map` gives each path's new form). */
  followRename(map: (path: string) => string): void {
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
  }

  /**
   * Holds back the pending writes at or under a path while it is deleted, so that none of them
   * recreates a page; returns the pages held, for `resumeSaves` when the delete fails.
   */
  holdSavesUnder(id: string): string[] {
    const held = [...this.saveTimeouts.keys()].filter((page) => isAtOrUnder(page, id));
    for (const page of held) this.cancelSaveTimer(page);
    return held;
  }

  resumeSaves(held: string[]): void {
    for (const page of held) if (this.pendingSaves.has(page)) this.scheduleSave(page, SAVE_DELAY_MS);
  }

  /** The path is deleted: its pages' edits and save bookkeeping go, stashed ones too. */
  dropSavesUnder(id: string): void {
    for (const pending of [...this.pendingSaves.keys(), ...this.saveTimeouts.keys()]) {
      if (isAtOrUnder(pending, id)) this.dropPendingSave(pending);
    }
    rekeyStashedEdits(normalizeWorkspacePath(this.session.workspacePath), (page) => (isAtOrUnder(page, id) ? null : page));
  }

  /** Forgets the open pages that `under` accepts (they are deleted). */
  forgetDocumentsUnder(under: (id: string) => boolean): void {
    const documents = Object.entries(this.documents).filter(([docId]) => !under(docId));
    if (documents.length !== Object.keys(this.documents).length) this.documents = Object.fromEntries(documents);
  }

  /** Writes the text of a page just created; a failure keeps it pending like any failed save. */
  async writeCreatedContent(id: string, content: string): Promise<void> {
    const record = { content, title: lastSegment(id), coverWidth: 'contained' };
    this.documents = { ...this.documents, [id]: record };
    try {
      await kestryAPI.saveNote(id, content);
      this.setSaveState(id, 'saved');
      dropStashedEdit(normalizeWorkspacePath(this.session.workspacePath), id, content);
    } catch (error) {
      console.error('Error saving document:', error);
      this.pendingSaves.set(id, record);
      this.saveErrors = { ...this.saveErrors, [id]: errorText(error) };
      this.setSaveState(id, 'idle');
      this.scheduleSave(id, SAVE_DELAY_MS);
    }
  }

  // ---- With the workspace ----

  /** Another workspace opens: no page of this one stays open. */
  forgetDocuments(): void {
    this.documents = {};
  }

  /** Writes the open workspace's pending edits, stashes what fails, and clears the save state. */
  async leaveWorkspace(): Promise<void> {
    if (!this.session.workspacePath) return;
    await this.flushAllPendingSaves();
    this.stashPendingSaves();
    for (const id of [...this.pendingSaves.keys()]) this.dropPendingSave(id);
    this.savingPaths = {};
    this.saveErrors = {};
  }

  /** The workspace folder is gone: nothing is written to it; its edits wait in the stash. */
  abandonWorkspace(): void {
    this.stashPendingSaves();
    for (const timer of this.saveTimeouts.values()) clearTimeout(timer);
    this.saveTimeouts.clear();
    this.pendingSaves.clear();
    this.saveAttempts.clear();
    this.savingPaths = {};
    this.saveErrors = {};
    this.documents = {};
    this.temporaryTitles = {};
  }
}
