/**
 * Hands the editor's text to the workspace store. Every change marks the note changed and
 * restarts a short timer, so continuous typing never reaches the store; the store then waits
 * its own delay before writing. Writing the document as text costs as much as a large note is
 * long, so it is done once, when the text is handed over, not on every change. A flush hands
 * the latest text over at once, and with `immediate` asks the store to write now.
 */
export const PUSH_DELAY_MS = 250;

export interface SaveCycleStore {
  documents: Record<string, { content?: string } | undefined>;
  updateDocument(path: string, changes: { content: string }, options?: { immediate?: boolean }): Promise<void>;
  flushDocumentSave(path: string): Promise<boolean>;
}

export interface SaveCycleHost {
  store: SaveCycleStore;
  /** the path whose text the editor holds now */
  loadedPath(): string | null;
  /** true while changes must not be handed over (content being replaced, a writer run) */
  blocked(): boolean;
  /** the editor's text now (null when there is no editor to read) */
  text(): string | null;
}

export class NoteSaveCycle {
  /** the path whose changes have not been handed over */
  private pending: string | null = null;
  private timer: ReturnType<typeof setTimeout> | undefined;

  constructor(private readonly host: SaveCycleHost) {}

  /** The editor's text for `path` changed. */
  changed(path: string): void {
    this.pending = path;
    this.cancelTimer();
    this.timer = setTimeout(() => {
      this.timer = undefined;
      const path = this.pending;
      if (!path || path !== this.host.loadedPath()) return;
      this.pending = null;
      const text = this.host.text();
      if (text !== null && this.differs(path, text)) void this.host.store.updateDocument(path, { content: text });
    }, PUSH_DELAY_MS);
  }

  /** Hands the latest text over now; `immediate` also makes the store write it at once. */
  async flush(immediate: boolean): Promise<void> {
    this.cancelTimer();
    if (this.host.blocked()) return;
    const path = this.pending;
    this.pending = null;
    // the editor holds the text of the loaded note only
    const text = path && path === this.host.loadedPath() ? this.host.text() : null;
    if (path && text !== null && this.differs(path, text)) {
      await this.host.store.updateDocument(path, { content: text }, { immediate });
      return;
    }
    const target = path ?? this.host.loadedPath();
    if (immediate && target) await this.host.store.flushDocumentSave(target);
  }

  /** Drops the timer (the pending change stays for a last flush). */
  dispose(): void {
    this.cancelTimer();
  }

  get hasPending(): boolean {
    return this.pending !== null;
  }

  private differs(path: string, text: string): boolean {
    return this.host.store.documents[path]?.content !== text;
  }

  private cancelTimer(): void {
    if (this.timer !== undefined) clearTimeout(this.timer);
    this.timer = undefined;
  }
}
