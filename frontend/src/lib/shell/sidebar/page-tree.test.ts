import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { flushSync, mount, unmount } from 'svelte';
import { dialogs } from '$lib/stores/dialog-queue.svelte';
import { workspace } from '$lib/workspace';
import { fakeWorkspace, type Running } from '$lib/workspace/store-fixture';
import PageTree from './PageTree.svelte';
import { FIRST_ROWS } from '$lib/tree/row-batches';

let fake: Omit<Running, 'store'>;
let tree: ReturnType<typeof mount>;

beforeAll(async () => {
  localStorage.clear();
  vi.spyOn(console, 'error').mockImplementation(() => {});
  fake = fakeWorkspace({ pages: { 'Projects/Plan': '', Notes: '', Ideas: '' }, folders: ['Archive'] });
  await workspace.lifecycle.initWorkspace();
  tree = mount(PageTree, {
    target: document.body,
    props: {
      get items() {
        return workspace.tree.entries;
      },
    },
  });
});
afterAll(() => unmount(tree));
beforeEach(() => {
  while (dialogs.active) dialogs.handleCancel();
  workspace.tree.clearTreeSelection();
  flushSync();
});

const row = (path: string) => document.querySelector<HTMLElement>(`[data-tree-path="${path}"]`)!;

/** A drag event as the browser sends it; jsdom has no DragEvent of its own. */
function drag(type: string, target: Element, data: Record<string, string> = {}, files: File[] = []) {
  const event = new Event(type, { bubbles: true, cancelable: true }) as DragEvent;
  const store = new Map(Object.entries(data));
  Object.defineProperty(event, 'dataTransfer', {
    value: {
      files,
      effectAllowed: 'all',
      dropEffect: 'none',
      getData: (kind: string) => store.get(kind) ?? '',
      setData: (kind: string, value: string) => store.set(kind, value),
      setDragImage: () => {},
    },
  });
  Object.defineProperty(event, 'clientY', { value: 0 });
  target.dispatchEvent(event);
  flushSync();
  return event;
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('the page tree', () => {
  it('opens a page on click and in a new tab on Alt+click', () => {
    row('Notes').click();
    flushSync();
    expect(workspace.panes.activePath).toEqual(['Notes']);
    row('Ideas').dispatchEvent(new MouseEvent('click', { bubbles: true, altKey: true }));
    flushSync();
    expect(workspace.panes.tabs.map((t) => t.path.join('/')).slice(3)).toEqual(['Notes', 'Ideas']);
  });

  it('ignores a drop that carries page paths from another program', async () => {
    drag('drop', row('Archive'), { 'kestry/dragged-paths': '["Notes"]', 'kestry/dragged-path': 'Notes' });
    await settle();
    expect(fake.commands()).not.toContain('rename_note');
    expect(fake.notes.pages.has('Notes')).toBe(true);
  });

  it('moves what our own drag began into the folder it is dropped inside', async () => {
    drag('dragstart', row('Ideas'));
    drag('drop', row('Archive'));
    await vi.waitFor(() => expect(fake.notes.pages.has('Archive/Ideas')).toBe(true));
    drag('dragend', document.body);
  });

  it('turns dropped Markdown files into pages and names the refused ones', async () => {
    const files = [new File(['# Hi'], 'hello.md'), new File(['x'], 'photo.png')];
    drag('drop', document.querySelector('[aria-label="File tree drop zone"]')!, {}, files);
    await vi.waitFor(() => expect(fake.notes.pages.get('hello')?.content).toBe('# Hi'));
    expect(dialogs.active?.detail).toBe('Not imported: photo.png');
  });

  it('keeps the rename editor open on a clash and never deletes while typing a name', async () => {
    workspace.tree.setTreeSelection('Notes');
    workspace.tree.startTreeRename('Notes', 'Notes');
    flushSync();
    const input = document.querySelector<HTMLInputElement>('input[aria-label="New name"]')!;
    input.value = 'projects';
    input.dispatchEvent(new Event('input', { bubbles: true }));
    flushSync();
    expect(document.body.textContent).toContain('"projects" already exists at this level');
    input.dispatchEvent(new KeyboardEvent('keydown', { key: 'Delete', bubbles: true }));
    expect(dialogs.active).toBeNull();
    input.value = 'NOTES';
    input.dispatchEvent(new Event('input', { bubbles: true }));
    input.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
    await vi.waitFor(() => expect(fake.notes.pages.has('NOTES')).toBe(true));
    expect(workspace.tree.treeRenamingPath).toBeNull();
  });

  it('asks before deleting the selection with the Delete key', async () => {
    workspace.tree.setTreeSelection('NOTES');
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Delete', bubbles: true }));
    expect(dialogs.active?.message).toBe('Are you sure you want to delete "NOTES"?');
    dialogs.handleConfirm();
    await vi.waitFor(() => expect(fake.notes.pages.has('NOTES')).toBe(false));
  });
});

describe('the row menus', () => {
  const menu = () => document.querySelector('[role="menu"]');
  async function openMenuOf(path: string) {
    row(path).dispatchEvent(new MouseEvent('contextmenu', { bubbles: true, cancelable: true, button: 2, clientX: 20, clientY: 20 }));
    flushSync();
    await vi.waitFor(() => expect(menu()).not.toBeNull());
  }

  it.each([
    { how: 'a click', press: (button: HTMLElement) => button.click() },
    { how: 'Enter', press: (button: HTMLElement) => button.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true })) },
    { how: 'ArrowDown', press: (button: HTMLElement) => button.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowDown', bubbles: true })) },
  ])('opens from the options button on $how, under it, with the focus kept on it', async ({ press }) => {
    const options = () => row('Archive').querySelector<HTMLElement>('[aria-haspopup="menu"]')!;
    options().focus();
    press(options());
    flushSync();
    await vi.waitFor(() => expect(menu()).not.toBeNull());
    expect(options().getAttribute('aria-expanded')).toBe('true');
    expect(document.activeElement).toBe(options());
    expect(workspace.tree.treeSelectedPaths).toEqual(['Archive']);
    expect([...menu()!.querySelectorAll('[role="menuitem"]')].map((b) => b.textContent?.trim())).toContain('Rename Folder');
    options().click();
    flushSync();
    await vi.waitFor(() => expect(menu()).toBeNull());
    expect(options().getAttribute('aria-expanded')).toBe('false');
  });

  it('Escape closes the menu of a row inside a folder', async () => {
    workspace.tree.setFolderExpanded('Projects', true);
    flushSync();
    await openMenuOf('Projects/Plan');
    window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }));
    flushSync();
    await vi.waitFor(() => expect(menu()).toBeNull());
  });

  it('a row hidden from its menu comes back without it when hidden files are shown', async () => {
    await openMenuOf('hello');
    [...menu()!.querySelectorAll<HTMLButtonElement>('[role="menuitem"]')].find((b) => b.textContent?.trim() === 'Hide Page')!.click();
    flushSync();
    expect(document.querySelector('[data-tree-path="hello"]')).toBeNull();
    workspace.tree.showHiddenFiles = true;
    flushSync();
    await settle();
    expect(document.querySelector('[data-tree-path="hello"]')).not.toBeNull();
    expect(menu()).toBeNull();
    workspace.tree.toggleHiddenPage('hello');
    workspace.tree.showHiddenFiles = false;
  });

  it('opens again after an entry was chosen, with no entry ticked', async () => {
    await openMenuOf('Projects/Plan');
    [...menu()!.querySelectorAll<HTMLButtonElement>('[role="menuitem"]')].find((b) => b.textContent?.trim() === 'Delete')!.click();
    flushSync();
    expect(dialogs.active?.title).toBe('Delete Item');
    dialogs.handleCancel();
    flushSync();
    await vi.waitFor(() => expect(menu()).toBeNull());
    await openMenuOf('Projects/Plan');
    expect(menu()!.querySelector('[role="menuitemcheckbox"], [aria-checked]')).toBeNull();
  });
});

describe('a folder of many pages', () => {
  const names = Array.from({ length: FIRST_ROWS + 25 }, (_, i) => `Page ${String(i).padStart(3, '0')}`);
  const drawnRows = () => [...document.querySelectorAll('[data-tree-path^="Many/"]')].map((r) => r.getAttribute('data-tree-path'));
  let kept: typeof workspace.tree.entries;
  beforeAll(() => {
    kept = workspace.tree.entries;
    workspace.tree.entries = [...kept, ['Many', ...names]];
  });
  afterAll(() => {
    workspace.tree.setFolderExpanded('Many', false);
    workspace.tree.entries = kept;
    vi.unstubAllGlobals();
  });

  it.each([
    { near: false, drawn: FIRST_ROWS },
    { near: true, drawn: names.length },
  ])('draws a screenful at once and the others while their place is near the view ($near)', { timeout: 30000 }, async ({ near, drawn }) => {
    vi.stubGlobal(
      'IntersectionObserver',
      class {
        constructor(private readonly seen: (entries: { isIntersecting: boolean }[]) => void) {}
        observe() {
          this.seen([{ isIntersecting: near }]);
        }
        disconnect() {}
      },
    );
    workspace.tree.setFolderExpanded('Many', true);
    flushSync();
    expect(drawnRows()).toEqual(names.slice(0, FIRST_ROWS).map((n) => `Many/${n}`));
    const place = document.querySelector<HTMLElement>('[data-tree-path="Many"]')!.closest('li')!.querySelector<HTMLElement>('li[aria-hidden="true"]')!;
    expect(place.style.height).toBe(`${(names.length - FIRST_ROWS) * 1.75}rem`);
    await vi.waitFor(() => expect(drawnRows()).toHaveLength(drawn), { timeout: 10000 });
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(drawnRows()).toEqual(names.slice(0, drawn).map((n) => `Many/${n}`));
    workspace.tree.setFolderExpanded('Many', false);
    flushSync();
  });
});
