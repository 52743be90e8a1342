import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { flushSync, mount, unmount } from 'svelte';
import type { Editor } from '@tiptap/core';
import { workspace } from '$lib/workspace';
import { fakeWorkspace, type Running } from '$lib/workspace/store-fixture';
import { SEPARATOR_MESSAGE } from '$lib/editor';
import PageEditor from './PageEditor.svelte';

let fake: Omit<Running, 'store'>;
let view: ReturnType<typeof mount> | null = null;
const props = $state({ filePath: 'Plan', pane: 'left' });

beforeEach(async () => {
  localStorage.clear();
  vi.spyOn(console, 'error').mockImplementation(() => {});
  fake = fakeWorkspace({ pages: { Plan: 'plan text', Other: 'other text' } });
  workspace.notes.documents = {};
  workspace.notes.savingPaths = {};
  await workspace.lifecycle.initWorkspace();
  props.filePath = 'Plan';
  view = mount(PageEditor, { target: document.body, props });
});
afterEach(() => {
  if (view) unmount(view);
  view = null;
  vi.restoreAllMocks();
});

const editorOf = () => (document.querySelector('.ProseMirror') as unknown as { editor: Editor }).editor;
const saved = () => fake.argsOf('save_note').map((a) => [a.relativePath, a.content]);
const settled = () => new Promise((r) => setTimeout(r, 200));

describe('editor page', () => {
  it('loads the note, hands edits to the store, and writes at once when switched away', async () => {
    await vi.waitFor(() => expect(document.querySelector('.ProseMirror')?.textContent).toBe('plan text'));
    await settled();
    editorOf().commands.insertContentAt(editorOf().state.doc.content.size - 1, '!');
    expect(workspace.notes.documents.Plan.content).toBe('plan text');
    await vi.waitFor(() => expect(workspace.notes.documents.Plan.content).toBe('plan text!'));
    expect(saved()).toEqual([]);

    props.filePath = 'Other';
    flushSync();
    await vi.waitFor(() => expect(document.querySelector('.ProseMirror')?.textContent).toBe('other text'));
    expect(saved()).toEqual([['Plan', 'plan text!']]);
    await settled();
    expect(workspace.notes.savingPaths.Other).toBe('saved');
  });

  // A note shown under a new path (a rename, a switch) is still settling for a moment; text typed
  // then is the user's and must reach the store.
  it('keeps an edit made while a switched note settles', async () => {
    await vi.waitFor(() => expect(document.querySelector('.ProseMirror')?.textContent).toBe('plan text'));
    await settled();
    props.filePath = 'Other';
    flushSync();
    await vi.waitFor(() => expect(document.querySelector('.ProseMirror')?.textContent).toBe('other text'));
    editorOf().commands.insertContentAt(editorOf().state.doc.content.size - 1, '!');
    await vi.waitFor(() => expect(workspace.notes.documents.Other.content).toBe('other text!'));
  });

  // Undo must never reach back into the note that was shown before: its text would be saved
  // under the note shown now.
  it('keeps undo within the note shown: a switch or an outside change cannot be undone', async () => {
    await vi.waitFor(() => expect(document.querySelector('.ProseMirror')?.textContent).toBe('plan text'));
    await settled();
    editorOf().commands.insertContentAt(editorOf().state.doc.content.size - 1, '!');
    props.filePath = 'Other';
    flushSync();
    await vi.waitFor(() => expect(document.querySelector('.ProseMirror')?.textContent).toBe('other text'));
    await settled();
    editorOf().commands.undo();
    editorOf().commands.undo();
    expect(document.querySelector('.ProseMirror')?.textContent).toBe('other text');

    workspace.notes.documents = { ...workspace.notes.documents, Other: { ...workspace.notes.documents.Other, content: 'from sync' } };
    flushSync();
    editorOf().commands.undo();
    expect(document.querySelector('.ProseMirror')?.textContent).toBe('from sync');
    await settled();
    expect(saved()).toEqual([['Plan', 'plan text!']]);
  });

  it('shows text that changed in the store from elsewhere, without handing it back', async () => {
    await vi.waitFor(() => expect(document.querySelector('.ProseMirror')?.textContent).toBe('plan text'));
    await settled();
    workspace.notes.documents = { ...workspace.notes.documents, Plan: { ...workspace.notes.documents.Plan, content: 'from sync' } };
    flushSync();
    expect(document.querySelector('.ProseMirror')?.textContent).toBe('from sync');
    await settled();
    expect([workspace.notes.savingPaths.Plan, saved()]).toEqual(['saved', []]);
  });

  it('refuses a title with a path separator and keeps the name', async () => {
    const title = await vi.waitFor(() => document.querySelector<HTMLInputElement>('input[aria-label="Page title"]')!);
    expect(title.value).toBe('Plan');
    title.value = 'a/b';
    title.dispatchEvent(new Event('input', { bubbles: true }));
    flushSync();
    expect(document.querySelector('[role="alert"]')?.textContent).toBe(SEPARATOR_MESSAGE);
    title.dispatchEvent(new FocusEvent('blur'));
    await settled();
    expect(fake.argsOf('rename_note')).toEqual([]);
  });
});
