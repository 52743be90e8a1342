import { afterEach, describe, expect, it } from 'vitest';
import { dialogs } from '$lib/stores/dialog-queue.svelte';
import { quietStoreTests, runningStore } from '$lib/workspace/store-fixture';

quietStoreTests();
afterEach(() => {
  while (dialogs.active) dialogs.handleCancel();
});

const tabPaths = (store: { panes: { tabs: Array<{ path: string[] }> } }) => store.panes.tabs.map((t) => t.path.join('/')).slice(3);

describe('creating', () => {
  it('creates "Untitled 2" in the selected folder beside Untitled and Untitled 1, and opens it', async () => {
    const { store, notes } = await runningStore({ pages: { 'Notes/Untitled': '', 'Notes/Untitled 1': '', Welcome: '' } });
    store.tree.setTreeSelection('Notes/Untitled 1');
    expect(await store.pages.createNoteQuick()).toBe('Notes/Untitled 2');
    expect(notes.pages.has('Notes/Untitled 2')).toBe(true);
    expect([store.panes.activePath, store.tree.newlyCreatedPath, store.tree.isFolderExpanded('Notes')]).toEqual([
      ['Notes', 'Untitled 2'],
      'Notes/Untitled 2',
      true,
    ]);
  });

  it('creates a folder and starts renaming it; a taken name is refused', async () => {
    const { store, notes } = await runningStore({ pages: { Welcome: '' }, folders: ['Untitled Folder'] });
    expect(await store.pages.createFolderQuick('')).toBe('Untitled Folder 1');
    expect([notes.folders.has('Untitled Folder 1'), store.tree.treeRenamingPath]).toEqual([true, 'Untitled Folder 1']);
    await expect(store.pages.createFile('welcome.md', false)).rejects.toBe('An item named "welcome" already exists in this directory.');
  });
});

describe('deleting', () => {
  it('forgets a deleted folder everywhere: tabs, favourites, open folders, selection', async () => {
    const { store, notes } = await runningStore({ pages: { 'Old/a': 'x', 'Old/b': 'y', Keep: '' } });
    store.panes.openPath(['Old', 'a']);
    store.panes.openPath(['Keep'], true, true);
    store.favorites.toggleFavorite('Old/b');
    store.tree.setFolderExpanded('Old', true);
    store.tree.setTreeSelection('Old/a');
    await store.notes.updateDocument('Old/a', { content: 'edited' });
    await store.pages.deleteFile('Old');
    expect([...notes.pages.keys()]).toEqual(['Keep']);
    expect(tabPaths(store)).toEqual(['Keep']);
    expect([store.favorites.list, store.tree.expandedFolders.Old, store.tree.treeSelectedPaths, store.notes.hasPendingSaves()]).toEqual([
      [],
      undefined,
      [],
      false,
    ]);
  });

  it('keeps everything, and the edit, when the delete fails; trying again works', async () => {
    const { store, bridge, notes } = await runningStore({ pages: { Plan: 'text', Welcome: '' } });
    store.panes.openPath(['Plan']);
    await store.notes.loadNoteContent('Plan');
    await store.notes.updateDocument('Plan', { content: 'edited' });
    bridge.handle('delete_note', () => {
      throw 'permission denied';
    });
    await expect(store.pages.deleteFile('Plan')).rejects.toBe('permission denied');
    expect([store.tree.doesItemExistInTree('Plan'), tabPaths(store), store.notes.hasPendingSaves()]).toEqual([true, ['Plan'], true]);
    await store.notes.flushAllPendingSaves();
    expect(notes.pages.get('Plan')?.content).toBe('edited');
    bridge.handle('delete_note', notes.handlers.delete_note);
    await store.pages.deleteFile('Plan');
    expect(notes.pages.has('Plan')).toBe(false);
  });

  it('reports the selected items that could not be deleted', async () => {
    const { store, bridge, notes } = await runningStore({ pages: { A: '', B: '', 'B/c': '' } });
    const remove = notes.handlers.delete_note;
    bridge.handle('delete_note', (args) => {
      if (args.relativePath === 'A') throw 'in use';
      return remove(args);
    });
    for (const path of ['A', 'B', 'B/c']) store.tree.toggleTreePathSelection(path);
    expect(await store.pages.deleteSelectedTreeItems()).toEqual([{ path: 'A', error: 'in use' }]);
    expect([...notes.pages.keys()]).toEqual(['A']);
  });
});

describe('renaming and moving', () => {
  it('writes the old page’s edit first, then renames; tabs, favourites and folders follow', async () => {
    const { store, notes, commands } = await runningStore({ pages: { 'Notes/plan': 'v1', 'Notes/sub/x': '' } });
    store.panes.openPath(['Notes', 'sub', 'x']);
    store.panes.openPath(['Notes', 'plan'], true, true);
    store.favorites.toggleFavorite('Notes/sub/x');
    store.tree.setFolderExpanded('Notes/sub', true);
    await store.notes.updateDocument('Notes/plan', { content: 'v2' });
    await store.pages.renameFile('Notes/plan', 'Notes/Plan');
    expect(commands().filter((c) => c === 'save_note' || c === 'rename_note')).toEqual(['save_note', 'rename_note']);
    expect(notes.pages.get('Notes/Plan')?.content).toBe('v2');
    await store.pages.renameFile('Notes', 'Archive');
    expect(tabPaths(store)).toEqual(['Archive/sub/x', 'Archive/Plan']);
    expect([store.favorites.list, store.tree.expandedFolders['Archive/sub'], store.notes.documents['Archive/Plan']?.title]).toEqual([
      ['Archive/sub/x'],
      true,
      'Plan',
    ]);
  });

  it('refuses a name taken in the target folder and keeps the page', async () => {
    const { store, notes } = await runningStore({ pages: { A: '', B: '' } });
    await expect(store.pages.renameFile('A', 'b')).rejects.toBe('An item named "b" already exists in this directory.');
    expect([...notes.pages.keys()].sort()).toEqual(['A', 'B']);
  });

  it('moves only the top-most of the dragged items, never a folder into itself, renaming on a clash', async () => {
    const { store, notes } = await runningStore({
      pages: { 'F/a': '', 'F/sub/b': '', c: '', 'T/c': '' },
      folders: ['T'],
    });
    expect(await store.pages.moveMultipleItems(['F', 'F/a', 'c'], 'T')).toEqual(['T/F', 'T/c 1']);
    expect([...notes.pages.keys()].sort()).toEqual(['T/F/a', 'T/F/sub/b', 'T/c', 'T/c 1']);
    expect(await store.pages.moveMultipleItems(['T/F'], 'T/F/sub')).toEqual([]);
    expect(store.tree.treeSelectedPaths).toEqual(['T/F', 'T/c 1']);
  });
});

describe('importing dropped files', () => {
  const file = (name: string, text: string, size = text.length) => ({ name, size, text: async () => text });

  it('reads Markdown and text files up to 5 MiB and names the others in one message', async () => {
    const { store, notes } = await runningStore({ pages: { Welcome: '', 'In/Note': '' } });
    const created = await store.pages.importExternalFiles(
      [
        file('Note.md', '# one'),
        file('todo.txt', 'two'),
        file('long.markdown', 'three'),
        file('photo.png', 'binary'),
        file('huge.md', 'big', 5 * 1024 * 1024 + 1),
      ],
      'In',
    );
    expect(created).toEqual(['In/Note 1', 'In/todo', 'In/long']);
    expect(notes.pages.get('In/Note 1')?.content).toBe('# one');
    expect(dialogs.active?.detail).toBe('Not imported: photo.png, huge.md (larger than 5 MiB)');
    expect(notes.pages.has('In/photo')).toBe(false);
  });
});
