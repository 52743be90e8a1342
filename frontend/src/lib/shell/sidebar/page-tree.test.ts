import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { flushSync, mount, unmount } from 'svelte';
import { dialogs } from '$lib/stores/dialog-queue.svelte';
import { workspace } from '$lib/workspace';
import { fakeWorkspace, type Running } from '$lib/workspace/store-fixture';
import PageTree from './PageTree.svelte';
import { FIRST_ROWS, MARGIN_ROWS } from '$lib/tree/row-window';
import { treeMenu } from './tree-menu.svelte';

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
  const count = 400;
  const names = Array.from({ length: count }, (_, i) => `Page ${String(i).padStart(3, '0')}`);
  const drawnRows = () => [...document.querySelectorAll('[data-tree-path^="Many/"]')].map((r) => r.getAttribute('data-tree-path'));
  const drawnIndexes = () => drawnRows().map((path) => names.indexOf(path!.slice('Many/'.length)));
  const level = () => row('Many').closest('li')!.querySelector<HTMLElement>('[role="group"]')!;
  const gaps = () => [...level().querySelectorAll<HTMLElement>(':scope > li[aria-hidden="true"]')];
  /** The folder's list as high as it is drawn, in rows: its rows and the place kept for the others. */
  const drawnHeight = () =>
    level().querySelectorAll(':scope > li:not([aria-hidden])').length + gaps().reduce((sum, gap) => sum + parseFloat(gap.style.height) / 1.75, 0);

  // The page as laid out, for the rows that need it: rows 28 pixels high in a view of 768
  // (jsdom's window), with the folder's list `levelTop` pixels from the top of it.
  const ROW_PX = 28;
  let laidOut = false;
  let levelTop = 0;
  const viewRows = Math.floor(window.innerHeight / ROW_PX);
  function scrollTo(row: number) {
    levelTop = -row * ROW_PX;
    window.dispatchEvent(new Event('scroll'));
    flushSync();
  }

  let kept: typeof workspace.tree.entries;
  beforeAll(() => {
    kept = workspace.tree.entries;
    workspace.tree.entries = [...kept, ['Many', ...names]];
    vi.spyOn(HTMLElement.prototype, 'offsetHeight', 'get').mockImplementation(function (this: HTMLElement) {
      return laidOut && this.hasAttribute('data-tree-path') ? ROW_PX : 0;
    });
    const box = Element.prototype.getBoundingClientRect;
    vi.spyOn(Element.prototype, 'getBoundingClientRect').mockImplementation(function (this: Element) {
      if (!laidOut || !this.matches('[role="group"]')) return box.call(this);
      return { top: levelTop, bottom: levelTop, left: 0, right: 0, width: 0, height: 0, x: 0, y: levelTop, toJSON: () => ({}) };
    });
  });
  afterAll(() => {
    vi.mocked(Element.prototype.getBoundingClientRect).mockRestore();
    workspace.tree.entries = kept;
  });
  beforeEach(() => {
    laidOut = true;
    levelTop = 0;
  });
  afterEach(() => {
    if (workspace.tree.activeDragPath) drag('dragend', document.body);
    workspace.tree.cancelTreeRename();
    treeMenu.close();
    (document.activeElement as HTMLElement | null)?.blur?.();
    workspace.tree.setFolderExpanded('Many', false);
    flushSync();
  });

  async function open() {
    workspace.tree.setFolderExpanded('Many', true);
    flushSync();
    await settle();
    flushSync();
  }

  it('draws a screenful and keeps the place of the others at their height while it cannot tell its place', async () => {
    laidOut = false;
    workspace.tree.setFolderExpanded('Many', true);
    flushSync();
    expect(drawnRows()).toEqual(names.slice(0, FIRST_ROWS).map((n) => `Many/${n}`));
    expect(gaps().map((gap) => gap.style.height)).toEqual([`${(count - FIRST_ROWS) * 1.75}rem`]);
    await settle();
    expect(drawnRows()).toHaveLength(FIRST_ROWS);
  });

  it.each([
    { views: [0], at: 0 },
    { views: [0, 190], at: 190 },
    { views: [0, 190, 390], at: 390 },
    { views: [390, 40], at: 40 },
  ])('scrolled through $views, mounts the rows in view and near it, and no others', async ({ views, at }) => {
    await open();
    for (const view of views) scrollTo(view);
    const drawn = drawnIndexes();
    const inView = names.map((_, i) => i).filter((i) => i >= at && i < at + viewRows);
    expect(drawn).toEqual(expect.arrayContaining(inView));
    expect(drawn).toEqual(Array.from({ length: drawn.length }, (_, i) => drawn[0] + i));
    expect(drawn[0]).toBeGreaterThanOrEqual(at - MARGIN_ROWS - 1);
    expect(drawn.at(-1)).toBeLessThanOrEqual(at + viewRows + MARGIN_ROWS + 1);
    expect(drawnHeight()).toBe(count);
  });

  it('keeps the rows it passed while the view moves on, and lets those far from it go once it rests', async () => {
    await open();
    for (let at = 0; at <= 150; at += 9) scrollTo(at);
    expect(drawnIndexes()[0]).toBe(0);
    expect(drawnHeight()).toBe(count);
    await vi.waitFor(() => expect(drawnIndexes()[0]).toBeGreaterThanOrEqual(144 - MARGIN_ROWS - 1), { timeout: 5000 });
    expect(drawnIndexes()).toEqual(expect.arrayContaining(names.map((_, i) => i).filter((i) => i >= 144 && i < 144 + viewRows)));
    expect(drawnHeight()).toBe(count);
  });

  it.each([
    {
      what: 'the focused row',
      begin: (path: string) => row(path).focus(),
      still: (path: string) => expect(document.activeElement).toBe(row(path)),
    },
    {
      what: 'the row being renamed',
      begin: (path: string) => workspace.tree.startTreeRename(path, 'Page 110'),
      still: () => expect(document.querySelector<HTMLInputElement>('input[aria-label="New name"]')?.value).toBe('Page 110'),
    },
    {
      what: 'the row whose menu is open',
      begin: (path: string) => treeMenu.show(path, null),
      still: (path: string) => expect(row(path).querySelector('[aria-haspopup="menu"]')?.getAttribute('aria-expanded')).toBe('true'),
    },
    {
      what: 'the row being dragged',
      begin: (path: string) => drag('dragstart', row(path)),
      still: (path: string) => expect(row(path)?.isConnected).toBe(true),
    },
  ])('keeps $what mounted when the view moves far from it', async ({ begin, still }) => {
    await open();
    scrollTo(100);
    begin('Many/Page 110');
    flushSync();
    await settle();
    scrollTo(300);
    await settle();
    expect(drawnIndexes().filter((i) => i < 250).length).toBeLessThan(5);
    still('Many/Page 110');
    expect(drawnHeight()).toBe(count);
  });
});
