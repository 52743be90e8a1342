/**
 * Hands the editor's text to the workspace store. Every change replaces the pending text and
 * restarts a short timer, so continuous typing never reaches the store; the store then waits
 * its own delay before writing. A flush hands the pending text over at once, and with
 * `immediate` asks the store to write now.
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
}

export class NoteSaveCycle {
  private pending: { path: string; text: string } | null = null;
  private timer: ReturnType<typeof setTimeout> | undefined;

  constructor(private readonly host: SaveCycleHost) {}

  /** The editor's text for `path` changed. */
  changed(path: string, text: string): void {
    this.pending = { path, text };
    this.cancelTimer();
    this.timer = setTimeout(() => {
      this.timer = undefined;
      const push = this.pending;
      if (!push || push.path !== this.host.loadedPath()) return;
      this.pending = null;
      if (this.differs(push)) void this.host.store.updateDocument(push.path, { content: push.text });
    }, PUSH_DELAY_MS);
  }

  /** Hands pending text over now; `immediate` also makes the store write it at once. */
  async flush(immediate: boolean): Promise<void> {
    this.cancelTimer();
    if (this.host.blocked()) return;
    const push = this.pending;
    this.pending = null;
    if (push && this.differs(push)) {
      await this.host.store.updateDocument(push.path, { content: push.text }, { immediate });
      return;
    }
    const path = push?.path ?? this.host.loadedPath();
    if (immediate && path) await this.host.store.flushDocumentSave(path);
  }

  /** Drops the timer (the pending text stays for a last flush). */
  dispose(): void {
    this.cancelTimer();
  }

  get hasPending(): boolean {
    return this.pending !== null;
  }

  private differs(push: { path: string; text: string }): boolean {
    return this.host.store.documents[push.path]?.content !== push.text;
  }

  private cancelTimer(): void {
    if (this.timer !== undefined) clearTimeout(this.timer);
    this.timer = undefined;
  }
}
