import { afterEach, describe, expect, it, vi } from 'vitest';
import { createFakeBridge } from '$lib/client/fake-bridge';
import { createFakeNotes } from '$lib/client/fake-notes';
import { kestryAPI } from '$lib/client/kestry-api';
import { quietStoreTests, runningStore } from '$lib/workspace/store-fixture';
import { Notes } from './notes.svelte';
import { STASH_KEY } from './save-stash';

quietStoreTests();
afterEach(() => {
  vi.useRealTimers();
});

const stash = () => JSON.parse(localStorage.getItem(STASH_KEY) ?? '{}');

describe('saving edits', () => {
  it('writes once, 4 seconds after the last of many edits', async () => {
    vi.useFakeTimers();
    const { store, notes, argsOf } = await runningStore({ pages: { Plan: 'start' } });
    for (let second = 1; second <= 10; second += 1) {
      await store.notes.updateDocument('Plan', { content: `typed ${second}` });
      await vi.advanceTimersByTimeAsync(1_000);
    }
    expect(argsOf('save_note')).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(3_000);
    expect(argsOf('save_note').map((a) => a.content)).toEqual(['typed 10']);
    expect(notes.pages.get('Plan')?.content).toBe('typed 10');
    expect(store.notes.savingPaths.Plan).toBe('saved');
  });

  it('keeps a failed edit, shows why, and writes it on a later try', async () => {
    vi.useFakeTimers();
    const { store, notes, bridge, argsOf } = await runningStore({ pages: { Plan: 'old' } });
    const save = notes.handlers.save_note;
    let failures = 2;
    bridge.handle('save_note', (args) => {
      if (failures-- > 0) throw 'disk is full';
      return save(args);
    });
    await store.notes.updateDocument('Plan', { content: 'new' }, { immediate: true });
    expect([store.notes.savingPaths.Plan, store.notes.saveErrors.Plan, store.notes.hasPendingSaves()]).toEqual(['idle', 'disk is full', true]);
    expect(store.notes.documents.Plan.content).toBe('new');
    await vi.advanceTimersByTimeAsync(4_000);
    expect(argsOf('save_note')).toHaveLength(2);
    await vi.advanceTimersByTimeAsync(8_000);
    expect(notes.pages.get('Plan')?.content).toBe('new');
    expect([store.notes.savingPaths.Plan, store.notes.saveErrors.Plan, store.notes.hasPendingSaves()]).toEqual(['saved', undefined, false]);
  });

  it('keeps a newer edit made while a write was failing', async () => {
    const { store, bridge, notes } = await runningStore({ pages: { Plan: 'old' } });
    let release!: () => void;
    bridge.handle('save_note', () => new Promise((_, reject) => (release = () => reject('busy'))));
    const first = store.notes.updateDocument('Plan', { content: 'first' }, { immediate: true });
    await vi.waitFor(() => expect(release).toBeTypeOf('function'));
    await store.notes.updateDocument('Plan', { content: 'second' });
    release();
    await first;
    bridge.handle('save_note', notes.handlers.save_note);
    await store.notes.flushAllPendingSaves();
    expect(notes.pages.get('Plan')?.content).toBe('second');
  });

  it('writes pending edits before the application closes', async () => {
    const { store, commands } = await runningStore({ pages: { Plan: 'old' } });
    await store.notes.updateDocument('Plan', { content: 'closing' });
    void kestryAPI.appClose();
    await vi.waitFor(() => expect(commands()).toContain('close_app'));
    const order = commands();
    expect(order.indexOf('save_note')).toBeGreaterThan(-1);
    expect(order.indexOf('save_note')).toBeLessThan(order.indexOf('close_app'));
  });

  it('keeps an edit that fails while closing for the next start of that workspace', async () => {
    const { store, bridge, commands } = await runningStore({ pages: { Plan: 'old' } });
    bridge.handle('save_note', () => {
      throw 'database is locked';
    });
    await store.notes.updateDocument('Plan', { content: 'unsaved' });
    void kestryAPI.appClose();
    await vi.waitFor(() => expect(commands()).toContain('close_app'));
    expect(stash()['/home/ann/notes'].Plan.content).toBe('unsaved');
  });

  it('shares one read between two callers', async () => {
    const { store, argsOf } = await runningStore({ pages: { Plan: 'text' } });
    const [a, b] = await Promise.all([store.notes.loadNoteContent('Plan'), store.notes.loadNoteContent('Plan')]);
    expect([a?.content, b?.content]).toEqual(['text', 'text']);
    expect(argsOf('read_note')).toHaveLength(1);
  });

  it('never lets an outside change overwrite a page with a pending edit', async () => {
    const { store, bridge, notes } = await runningStore({ pages: { Plan: 'mine' } });
    await store.notes.loadNoteContent('Plan');
    await store.notes.updateDocument('Plan', { content: 'typing' });
    notes.pages.get('Plan')!.content = 'theirs';
    bridge.emit('workspace-changed', { workspacePath: '/home/ann/Notes', modifiedNotes: ['Plan'], isInitialized: true });
    await new Promise((r) => setTimeout(r, 0));
    expect(store.notes.documents.Plan.content).toBe('typing');
  });
});

describe('a workspace folder that goes missing', () => {
  it('writes nothing, keeps the edits for that workspace and brings them back only there', async () => {
    const notes = createFakeNotes({ pages: { Plan: 'before' } });
    const first = await runningStore({ notes });
    await first.store.notes.updateDocument('Plan', { content: 'after' });
    first.bridge.emit('workspace-invalidated', { workspacePath: '/home/ann/Notes', exists: false, hasKestry: false });
    expect(first.commands()).not.toContain('save_note');
    expect(first.store.notes.hasPendingSaves()).toBe(false);
    expect(stash()).toEqual({ '/home/ann/notes': { Plan: expect.objectContaining({ content: 'after' }) } });

    const elsewhere = await runningStore({ workspacePath: '/home/ann/Other', pages: { Plan: 'other' } });
    await new Promise((r) => setTimeout(r, 0));
    expect(elsewhere.commands()).not.toContain('save_note');

    const back = await runningStore({ workspacePath: '/HOME/ann/Notes/', notes });
    await vi.waitFor(() => expect(notes.pages.get('Plan')?.content).toBe('after'));
    await vi.waitFor(() => expect(stash()).toEqual({}));
    expect(back.store.notes.documents.Plan.content).toBe('after');
  });

  it('drops a kept edit that the page already holds', async () => {
    localStorage.setItem(STASH_KEY, JSON.stringify({ '/home/ann/notes': { Plan: { content: 'same', stashedAt: 1 } } }));
    const { commands } = await runningStore({ pages: { Plan: 'same' } });
    await vi.waitFor(() => expect(stash()).toEqual({}));
    expect(commands()).not.toContain('save_note');
  });
});

describe('the notes service on its own', () => {
  it('tells its owner of every written page, and of a workspace found gone after a failed write', async () => {
    const bridge = createFakeBridge({ save_note: () => null, is_workspace_initialized: () => false });
    window.__kestryBridge = bridge;
    const told: string[] = [];
    const notes = new Notes(
      { workspacePath: '/home/ann/Notes' },
      { recordPageUpdate: (id) => told.push(`update ${id}`) },
      { onSaved: () => told.push('saved'), onWorkspaceMissing: (path) => told.push(`missing ${path}`) },
    );
    await notes.updateDocument('Plan', { content: 'one' }, { immediate: true });
    bridge.handle('save_note', () => {
      throw 'the disk is gone';
    });
    await notes.updateDocument('Plan', { content: 'two' }, { immediate: true });
    expect(told).toEqual(['update Plan', 'saved', 'update Plan', 'missing /home/ann/Notes']);
    expect([notes.saveErrors.Plan, notes.hasPendingSaves()]).toEqual(['the disk is gone', true]);
    notes.abandonWorkspace();
  });
});
