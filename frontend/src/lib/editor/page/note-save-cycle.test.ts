import { afterEach, describe, expect, it, vi } from 'vitest';
import { quietStoreTests, runningStore } from '$lib/workspace/store-fixture';
import { NoteSaveCycle } from './note-save-cycle';

quietStoreTests();
afterEach(() => {
  vi.useRealTimers();
});

async function cycleOn(pages: Record<string, string>, loaded = Object.keys(pages)[0]) {
  const running = await runningStore({ pages });
  await running.store.notes.loadNoteContent(loaded);
  const state = { loaded: loaded as string | null, blocked: false, text: pages[loaded], reads: 0 };
  const cycle = new NoteSaveCycle({
    store: running.store.notes,
    loadedPath: () => state.loaded,
    blocked: () => state.blocked,
    text: () => {
      state.reads += 1;
      return state.text;
    },
  });
  /** the editor's text of `path` becomes `text` */
  const edit = (path: string, text: string) => {
    state.text = text;
    cycle.changed(path);
  };
  return { ...running, cycle, state, edit };
}

describe('editor save cycle', () => {
  it('hands text to the store 250 ms after the last keystroke and writes about 4 s later', async () => {
    vi.useFakeTimers();
    const { store, state, edit, argsOf, notes } = await cycleOn({ Plan: 'start' });
    for (let i = 1; i <= 20; i += 1) {
      edit('Plan', `typed ${i}`);
      await vi.advanceTimersByTimeAsync(100);
    }
    expect(store.notes.documents.Plan.content).toBe('start');
    await vi.advanceTimersByTimeAsync(150);
    expect(store.notes.documents.Plan.content).toBe('typed 20');
    // the text is written out once, when it is handed over, not on each change
    expect(state.reads).toBe(1);
    expect(store.notes.savingPaths.Plan).toBe('idle');
    await vi.advanceTimersByTimeAsync(3_900);
    expect(argsOf('save_note')).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(100);
    expect(argsOf('save_note').map((a) => a.content)).toEqual(['typed 20']);
    expect(notes.pages.get('Plan')?.content).toBe('typed 20');
  });

  it('an immediate flush writes the pending text at once; one without pending text still writes the store copy', async () => {
    vi.useFakeTimers();
    const { store, cycle, edit, argsOf } = await cycleOn({ Plan: 'start' });
    edit('Plan', 'edited');
    await cycle.flush(true);
    expect(argsOf('save_note').map((a) => a.content)).toEqual(['edited']);
    await vi.advanceTimersByTimeAsync(5_000);
    expect(argsOf('save_note')).toHaveLength(1);

    await store.notes.updateDocument('Plan', { content: 'from elsewhere' });
    await cycle.flush(true);
    expect(argsOf('save_note').map((a) => a.content)).toEqual(['edited', 'from elsewhere']);
  });

  it('a plain flush hands over without writing, and nothing is handed over while blocked or for another path', async () => {
    vi.useFakeTimers();
    const { store, cycle, state, edit, argsOf } = await cycleOn({ Plan: 'start', Other: 'x' });
    edit('Plan', 'edited');
    await cycle.flush(false);
    expect([store.notes.documents.Plan.content, argsOf('save_note').length]).toEqual(['edited', 0]);

    state.blocked = true;
    edit('Plan', 'while blocked');
    await cycle.flush(true);
    expect(store.notes.documents.Plan.content).toBe('edited');

    state.blocked = false;
    edit('Plan', 'old note');
    state.loaded = 'Other';
    state.text = 'x';
    await vi.advanceTimersByTimeAsync(300);
    await cycle.flush(true);
    // the editor now holds the other note: its text never goes to the old path
    expect(store.notes.documents.Plan.content).toBe('edited');
    expect(argsOf('save_note').map((a) => a.content)).not.toContain('x');
  });

  it('a failed write keeps the edit in the store and marks it unsaved', async () => {
    const { store, cycle, edit, bridge } = await cycleOn({ Plan: 'start' });
    bridge.handle('save_note', () => {
      throw 'disk is full';
    });
    edit('Plan', 'precious');
    await cycle.flush(true);
    expect([store.notes.documents.Plan.content, store.notes.savingPaths.Plan, store.notes.saveErrors.Plan]).toEqual([
      'precious',
      'idle',
      'disk is full',
    ]);
    expect(store.notes.hasPendingSaves()).toBe(true);
  });
});
