import { afterEach, describe, expect, it, vi } from 'vitest';
import { quietStoreTests, runningStore } from '$lib/stores/workspace/store-fixture';
import { NoteSaveCycle } from './noteSaveCycle';

quietStoreTests();
afterEach(() => {
  vi.useRealTimers();
});

async function cycleOn(pages: Record<string, string>, loaded = Object.keys(pages)[0]) {
  const running = await runningStore({ pages });
  await running.store.loadNoteContent(loaded);
  const state = { loaded: loaded as string | null, blocked: false };
  const cycle = new NoteSaveCycle({ store: running.store, loadedPath: () => state.loaded, blocked: () => state.blocked });
  return { ...running, cycle, state };
}

describe('editor save cycle', () => {
  it('hands text to the store 250 ms after the last keystroke and writes about 4 s later', async () => {
    vi.useFakeTimers();
    const { store, cycle, argsOf, notes } = await cycleOn({ Plan: 'start' });
    for (let i = 1; i <= 20; i += 1) {
      cycle.changed('Plan', `typed ${i}`);
      await vi.advanceTimersByTimeAsync(100);
    }
    expect(store.documents.Plan.content).toBe('start');
    await vi.advanceTimersByTimeAsync(150);
    expect(store.documents.Plan.content).toBe('typed 20');
    expect(store.savingPaths.Plan).toBe('idle');
    await vi.advanceTimersByTimeAsync(3_900);
    expect(argsOf('save_note')).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(100);
    expect(argsOf('save_note').map((a) => a.content)).toEqual(['typed 20']);
    expect(notes.pages.get('Plan')?.content).toBe('typed 20');
  });

  it('an immediate flush writes the pending text at once; one without pending text still writes the store copy', async () => {
    vi.useFakeTimers();
    const { store, cycle, argsOf } = await cycleOn({ Plan: 'start' });
    cycle.changed('Plan', 'edited');
    await cycle.flush(true);
    expect(argsOf('save_note').map((a) => a.content)).toEqual(['edited']);
    await vi.advanceTimersByTimeAsync(5_000);
    expect(argsOf('save_note')).toHaveLength(1);

    await store.updateDocument('Plan', { content: 'from elsewhere' });
    await cycle.flush(true);
    expect(argsOf('save_note').map((a) => a.content)).toEqual(['edited', 'from elsewhere']);
  });

  it('a plain flush hands over without writing, and nothing is handed over while blocked or for another path', async () => {
    vi.useFakeTimers();
    const { store, cycle, state, argsOf } = await cycleOn({ Plan: 'start', Other: 'x' });
    cycle.changed('Plan', 'edited');
    await cycle.flush(false);
    expect([store.documents.Plan.content, argsOf('save_note').length]).toEqual(['edited', 0]);

    state.blocked = true;
    cycle.changed('Plan', 'while blocked');
    await cycle.flush(true);
    expect(store.documents.Plan.content).toBe('edited');

    state.blocked = false;
    cycle.changed('Plan', 'old note');
    state.loaded = 'Other';
    await vi.advanceTimersByTimeAsync(300);
    expect(store.documents.Plan.content).toBe('edited');
  });

  it('a failed write keeps the edit in the store and marks it unsaved', async () => {
    const { store, cycle, bridge } = await cycleOn({ Plan: 'start' });
    bridge.handle('save_note', () => {
      throw 'disk is full';
    });
    cycle.changed('Plan', 'precious');
    await cycle.flush(true);
    expect([store.documents.Plan.content, store.savingPaths.Plan, store.saveErrors.Plan]).toEqual([
      'precious',
      'idle',
      'disk is full',
    ]);
    expect(store.hasPendingSaves()).toBe(true);
  });
});
