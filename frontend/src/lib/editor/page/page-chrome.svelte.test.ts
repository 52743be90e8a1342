// The editor page answering the program's window requests, following planner changes, and
// keeping its cover. Pages are mounted against the fake bridge as the program mounts them.
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import { flushSync, mount, unmount } from 'svelte';
import type { Editor } from '@tiptap/core';
import type { Node as PmNode } from '@tiptap/pm/model';
import { workspace } from '$lib/workspace';
import { fakeWorkspace, type Running } from '$lib/workspace/store-fixture';
import { PRIMARY_PANE_ID } from '$lib/panes/split-tree.svelte';
import { tableTools } from '$lib/planner/table-tools.svelte';
import { entityMarkdownHtml } from '../format/entity-elements';
import { FLASH_CLASS } from '../extensions/flash-highlight';
import PageEditor from './PageEditor.svelte';

const entity = (id: string, entityType: 'task' | 'event', title: string, block: boolean) =>
  entityMarkdownHtml(
    { id, entityType, title, date: '', completed: false, priority: 'none', originalText: '', isForwardShell: false, description: '' },
    block,
  );

// 22 words in a table, as a user pastes or writes it.
const TABLE = [
  '| Name | Owner | Status |',
  '| --- | --- | --- |',
  '| Alpha launch | Maria Lopez | in progress |',
  '| Beta review | [John Smith](https://example.com/john) | waiting on legal |',
  '| Gamma release | Team Blue | done today |',
].join('\n');

const PAGES = {
  Plan: 'first\n\nsecond',
  Table: TABLE,
  Intro: 'Intro',
  Other: 'other text',
  Outline: '## Next Steps\n\nbody\n\n## Risks\n\nmore',
  Linked: `Call ${entity('task_1', 'task', 'Buy milk', false)} today\n\n${entity('ev_1', 'event', 'Review', true)}\n\nend`,
};

let fake: Omit<Running, 'store'>;
let views: ReturnType<typeof mount>[] = [];

beforeAll(() => {
  // the page measures the cursor and scrolls; the test document has no layout
  const noRects = () => ({ length: 0, item: () => null, [Symbol.iterator]: [][Symbol.iterator] }) as unknown as DOMRectList;
  Range.prototype.getClientRects = noRects;
  Range.prototype.getBoundingClientRect = () => new DOMRect();
  Element.prototype.getClientRects = noRects;
  Element.prototype.scrollIntoView = function () {};
});

beforeEach(async () => {
  localStorage.clear();
  vi.spyOn(console, 'error').mockImplementation(() => {});
  fake = fakeWorkspace({
    pages: PAGES,
    commands: { remove_item_page: () => true, update_scoped_task: () => null, update_scoped_event: () => ({}) },
  });
  workspace.notes.documents = {};
  workspace.notes.savingPaths = {};
  await workspace.lifecycle.initWorkspace();
  workspace.panes.splitTree.reset();
  workspace.dialogs.closeImageModal();
  tableTools.clear();
});
afterEach(() => {
  views.forEach((view) => unmount(view));
  views = [];
  document.body.replaceChildren();
  vi.restoreAllMocks();
});

const settled = () => new Promise((r) => setTimeout(r, 200));

/** Mounts one page per pane and waits until every editor holds its note. */
async function open(...panes: Array<{ filePath: string; pane: string }>): Promise<Editor[]> {
  views = panes.map((props) => {
    const target = document.createElement('div');
    document.body.appendChild(target);
    return mount(PageEditor, { target, props });
  });
  const editors = await vi.waitFor(() => {
    const found = [...document.querySelectorAll('.ProseMirror')].map((el) => (el as unknown as { editor: Editor }).editor);
    expect(found.map((e) => e.getText().length > 0)).toEqual(panes.map(() => true));
    return found;
  });
  await settled();
  return editors;
}

const blockTypes = (e: Editor) => {
  const out: string[] = [];
  e.state.doc.forEach((child) => out.push(child.type.name === 'paragraph' ? `p:${child.textContent}` : child.type.name));
  return out;
};

const send = (name: string, detail: unknown) => window.dispatchEvent(new CustomEvent(name, { detail }));

function splitView(): string {
  const right = workspace.panes.splitTree.split(PRIMARY_PANE_ID, 'horizontal', 'after')!;
  return right.id;
}

describe('window requests', () => {
  it('kestry-insert-table puts a 3 x 3 table with a header row at the cursor and tells the table tools', async () => {
    const [editor] = await open({ filePath: 'Plan', pane: PRIMARY_PANE_ID });
    editor.commands.setTextSelection(6); // end of "first"
    send('kestry-insert-table', { rows: 3, cols: 3, withHeaderRow: true });

    expect(blockTypes(editor).slice(0, 2)).toEqual(['p:first', 'table']);
    const table = editor.state.doc.child(1);
    const rows: string[][] = [];
    table.forEach((row) => rows.push(row.content.content.map((cell: PmNode) => cell.type.name)));
    expect(rows).toEqual([['tableHeader', 'tableHeader', 'tableHeader'], ...Array(2).fill(['tableCell', 'tableCell', 'tableCell'])]);
    expect([tableTools.isInTable, tableTools.activePane]).toEqual([true, PRIMARY_PANE_ID]);
  });

  it('in split view only the focused pane answers inserts, while jumps are answered by the pane holding the target', async () => {
    const right = splitView();
    workspace.panes.focusContainer(right);
    const [left, other] = await open({ filePath: 'Outline', pane: PRIMARY_PANE_ID }, { filePath: 'Plan', pane: right });
    const before = blockTypes(left);

    send('kestry-insert-table', {});
    send('kestry-insert-block', { id: 'callout-box', html: '<p>inserted</p>' });
    expect(blockTypes(left)).toEqual(before);
    expect(blockTypes(other)).toContain('table');
    expect(blockTypes(other)).toContain('p:inserted');

    send('kestry-jump-to-heading', { slug: 'risks' });
    expect(left.view.dom.querySelector(`.${FLASH_CLASS}`)?.textContent).toBe('Risks');
  });

  it('drops an insert-block request following the last one within 50 ms', async () => {
    const [editor] = await open({ filePath: 'Plan', pane: PRIMARY_PANE_ID });
    // the clock the requests are read at, so that a slow insertion does not widen the gap
    const now = vi.spyOn(performance, 'now');
    now.mockReturnValue(10_000);
    send('kestry-insert-block', { html: '<p>one</p>' });
    now.mockReturnValue(10_030);
    send('kestry-insert-block', { html: '<p>two</p>' });
    now.mockReturnValue(10_090);
    send('kestry-insert-block', { markdown: '**three**' });
    now.mockRestore();
    expect(blockTypes(editor).filter((b) => ['p:one', 'p:two', 'p:three'].includes(b))).toEqual(['p:one', 'p:three']);
  });

  it.each([
    ['markup, focused in a heading: right after the heading', true, { html: '<p>inserted</p>' }, ['heading', 'p:inserted', 'p:body', 'heading', 'p:more']],
    ['markup, not focused: at the end', false, { html: '<p>inserted</p>' }, ['heading', 'p:body', 'heading', 'p:more', 'p:inserted']],
    ['a bullet list, focused in a heading: after it', true, { id: 'bullet-list' }, ['heading', 'bulletList', 'p:body', 'heading', 'p:more']],
    ['a code block, not focused: at the end', false, { type: 'code', html: '<p>ignored</p>' }, ['heading', 'p:body', 'heading', 'p:more', 'codeBlock']],
  ])('inserts %s', async (_name, focused, detail, expected) => {
    const [editor] = await open({ filePath: 'Outline', pane: PRIMARY_PANE_ID });
    editor.commands.setTextSelection(3);
    editor.isFocused = focused;
    send('kestry-insert-block', detail);
    expect(blockTypes(editor).filter((b) => b !== 'p:')).toEqual(expected);
  });

  it.each([
    ['a heading by its slug', 'kestry-jump-to-heading', 'Outline', { slug: 'next-steps' }, 'Next Steps', 'start'],
    ['a heading by its text', 'kestry-jump-to-heading', 'Outline', { text: 'risks' }, 'Risks', 'start'],
    ['a block by its data-id', 'kestry-jump-to-block', 'Linked', { id: 'ev_1' }, 'Review', 'center'],
  ])('jumps to %s and rings it until the editor has redrawn', async (_name, event, note, detail, flashedText, block) => {
    const scrolled = vi.spyOn(Element.prototype, 'scrollIntoView');
    const [editor] = await open({ filePath: note, pane: PRIMARY_PANE_ID });
    send(event, detail);
    await settled();
    const flashed = editor.view.dom.querySelectorAll(`.${FLASH_CLASS}`);
    expect([...flashed].map((el) => el.textContent)).toEqual([flashedText]);
    expect(scrolled).toHaveBeenCalledWith({ behavior: 'smooth', block });
  });

  it("replaces the image whose \"Replace\" was pressed with the one chosen from the library", async () => {
    const [editor] = await open({ filePath: 'Plan', pane: PRIMARY_PANE_ID });
    editor.commands.insertContentAt(0, { type: 'kestryImage', attrs: { src: 'old.png', width: '50%', alignment: 'left' } });
    workspace.dialogs.register(['ImageLibraryModal']);
    (editor.view.dom.querySelector('.kestry-image-replace') as HTMLButtonElement).click();
    expect(workspace.dialogs.showImageModal).toBe(true);
    workspace.dialogs.imageModalCallback?.({ src: 'data:image/png;base64,AA==', alt: 'Chart', caption: 'Fig 1', imageId: 'img_7' });
    expect(editor.state.doc.child(0).attrs).toMatchObject({
      src: 'data:image/png;base64,AA==',
      alt: 'Chart',
      caption: 'Fig 1',
      width: '100%',
      alignment: 'center',
      imageId: 'img_7',
    });
  });
});

describe('opening a page', () => {
  it('jumps to the heading a link asked for once the note has loaded', async () => {
    workspace.notes.pendingHeadingScroll = 'risks';
    const [editor] = await open({ filePath: 'Outline', pane: PRIMARY_PANE_ID });
    expect(workspace.notes.pendingHeadingScroll).toBeNull();
    expect([...editor.view.dom.querySelectorAll(`.${FLASH_CLASS}`)].map((el) => el.textContent)).toEqual(['Risks']);
  });

  it('selects the title of a note just created in the focused pane', async () => {
    workspace.tree.newlyCreatedPath = 'Plan';
    await open({ filePath: 'Plan', pane: PRIMARY_PANE_ID });
    const title = document.querySelector<HTMLInputElement>('input[aria-label="Page title"]')!;
    expect([workspace.tree.newlyCreatedPath, title.selectionStart, title.selectionEnd]).toEqual([null, 0, 4]);
  });

  it('has the whole title selected, so typing names the note, where selecting focuses the field', async () => {
    // The web view focuses a field it selects, as browsers do; the test document does not.
    const select = HTMLInputElement.prototype.select;
    vi.spyOn(HTMLInputElement.prototype, 'select').mockImplementation(function (this: HTMLInputElement) {
      this.focus();
      select.call(this);
    });
    workspace.tree.newlyCreatedPath = 'Plan';
    await open({ filePath: 'Plan', pane: PRIMARY_PANE_ID });
    const title = document.querySelector<HTMLInputElement>('input[aria-label="Page title"]')!;
    expect([document.activeElement === title, title.value, title.selectionStart, title.selectionEnd]).toEqual([true, 'Plan', 0, 4]);
  });
});

describe('planner entities in the page', () => {
  const positionOf = (editor: Editor, id: string) => {
    let found = -1;
    editor.state.doc.descendants((n, pos) => {
      if (n.attrs.id === id && n.type.name.startsWith('kestry')) found = pos;
    });
    return found;
  };
  const remove = (editor: Editor, id: string) => {
    const pos = positionOf(editor, id);
    editor.commands.deleteRange({ from: pos, to: pos + editor.state.doc.nodeAt(pos)!.nodeSize });
  };
  const unlinked = () => [
    ...fake.argsOf('remove_item_page'),
    ...fake.argsOf('update_scoped_task'),
    ...fake.argsOf('update_scoped_event'),
  ];

  it('unlinks a task and an event taken out of the page 300 ms after the edit', async () => {
    const [editor] = await open({ filePath: 'Linked', pane: PRIMARY_PANE_ID });
    const notices = vi.spyOn(workspace.planner, 'notifyEventUpdated');
    remove(editor, 'task_1');
    remove(editor, 'ev_1');
    expect(unlinked()).toEqual([]);
    await vi.waitFor(() =>
      expect(unlinked()).toEqual([
        { itemId: 'task_1', itemType: 'task', pageId: 'Linked' },
        { itemId: 'ev_1', itemType: 'event', pageId: 'Linked' },
        { task: { id: 'task_1', removePageId: 'Linked' } },
        { event: { id: 'ev_1', removePageId: 'Linked' } },
      ]),
    );
    expect(notices).toHaveBeenCalledWith({ id: 'ev_1', removePageId: 'Linked' });
  });

  it('unlinks at once when the page switches to another note before the 300 ms', async () => {
    const props = $state({ filePath: 'Linked', pane: PRIMARY_PANE_ID });
    const [editor] = await open(props);
    remove(editor, 'task_1');
    props.filePath = 'Other';
    flushSync();
    expect(fake.argsOf('remove_item_page')).toEqual([{ itemId: 'task_1', itemType: 'task', pageId: 'Linked' }]);
  });

  it('an item deleted in the planner leaves its title in the page and is not unlinked again', async () => {
    const [editor] = await open({ filePath: 'Linked', pane: PRIMARY_PANE_ID });
    workspace.planner.notifyEntityDeleted('task_1', 'task');
    workspace.planner.notifyEntityDeleted('ev_1', 'event');
    expect(blockTypes(editor)).toEqual(['p:Call Buy milk today', 'p:Review', 'p:end']);
    await settled();
    await settled();
    expect(unlinked()).toEqual([]);
    await vi.waitFor(() => expect(workspace.notes.documents.Linked.content).toBe('Call Buy milk today\n\nReview\n\nend'));
  });

  it('an item changed in the planner updates its entities', async () => {
    const [editor] = await open({ filePath: 'Linked', pane: PRIMARY_PANE_ID });
    workspace.planner.notifyTaskUpdated({ id: 'task_1', title: 'Buy oat milk', status: 'Completed', dueDate: '2026-12-24', priority: 'high' });
    const pill = editor.state.doc.nodeAt(positionOf(editor, 'task_1'))!;
    expect(pill.attrs).toMatchObject({ title: 'Buy oat milk', completed: true, date: '2026-12-24', priority: 'high' });
  });
});

describe('page cover', () => {
  const button = (label: string) =>
    [...document.querySelectorAll('button')].find((b) => b.textContent?.trim() === label || b.getAttribute('aria-label') === label);
  const click = (label: string) => {
    button(label)!.click();
    flushSync();
  };
  const picker = () => document.querySelector('[role="dialog"][aria-label="Select Page Cover"]');
  const banner = () => document.querySelector<HTMLElement>('[data-kestry-cover]');

  it('chooses a gradient, outlines it as current, widens the banner, and removes it', async () => {
    await open({ filePath: 'Plan', pane: PRIMARY_PANE_ID });
    click('Add Cover');
    click('Kestry Night');
    expect(picker()).toBeNull();
    expect(workspace.notes.documents.Plan.coverImage).toBe('linear-gradient(to right, #1B365D, #7A2048)');
    expect(banner()!.style.background).toContain('linear-gradient');
    expect(banner()!.querySelector('img')).toBeNull();

    click('Full');
    expect(workspace.notes.documents.Plan.coverWidth).toBe('full');
    expect(button('Contained')).toBeDefined();

    click('Change Cover');
    expect(button('Kestry Night')!.getAttribute('aria-pressed')).toBe('true');
    click('Remove Cover');
    expect([workspace.notes.documents.Plan.coverImage, picker(), banner()]).toEqual([null, null, null]);
  });

  it('shows an image cover as an image, and uses an uploaded file as a data address', async () => {
    await open({ filePath: 'Plan', pane: PRIMARY_PANE_ID });
    click('Add Cover');
    click('Abstract Teal');
    expect(banner()!.querySelector('img')!.getAttribute('src')).toBe('/images/backgrounds/abstract-teal.jpg');

    click('Change Cover');
    const input = document.querySelector<HTMLInputElement>('input[type="file"]')!;
    Object.defineProperty(input, 'files', { value: [new File(['png'], 'me.png', { type: 'image/png' })] });
    input.dispatchEvent(new Event('change', { bubbles: true }));
    await vi.waitFor(() => expect(workspace.notes.documents.Plan.coverImage).toBe('data:image/png;base64,cG5n'));
    expect(picker()).toBeNull();
  });

  it.each([
    ['Escape', () => window.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape' }))],
    ['the backdrop', () => document.querySelector<HTMLElement>('[data-kestry-cover-backdrop]')!.click()],
    ['Done', () => button('Done')!.click()],
  ])('closes the picker with %s, the cover unchanged', async (_name, close) => {
    await open({ filePath: 'Plan', pane: PRIMARY_PANE_ID });
    click('Add Cover');
    close();
    flushSync();
    expect([picker(), workspace.notes.documents.Plan.coverImage ?? null]).toEqual([null, null]);
  });

  it('never uses a stored cover with other CSS as the banner background', async () => {
    await open({ filePath: 'Plan', pane: PRIMARY_PANE_ID });
    await workspace.notes.updateDocument('Plan', { coverImage: 'linear-gradient(red, blue); position: fixed' });
    flushSync();
    expect(banner()!.getAttribute('style') ?? '').toBe('');
    expect(banner()!.querySelector('img')).toBeNull();
  });
});

describe('status strip', () => {
  const strip = () => document.querySelector('.kestry-status-strip')?.textContent?.replace(/\s+/g, ' ') ?? '';

  it('counts the words the editor shows, not the syntax of the stored table and link', async () => {
    await open({ filePath: 'Table', pane: PRIMARY_PANE_ID });
    expect(strip()).toContain('22 words');
  });

  it('counts a pasted Markdown table by its words once the typing settles', async () => {
    const [editor] = await open({ filePath: 'Intro', pane: PRIMARY_PANE_ID });
    expect(strip()).toContain('1 words');
    editor.commands.focus('end');
    // a paste as the clipboard hands it over (the test document has no clipboard events)
    const paste = new Event('paste', { bubbles: true, cancelable: true });
    const clipboard = { 'text/plain': TABLE } as Record<string, string>;
    Object.defineProperty(paste, 'clipboardData', { value: { getData: (type: string) => clipboard[type] ?? '', types: ['text/plain'] } });
    editor.view.dom.dispatchEvent(paste);
    expect(editor.getJSON().content?.some((node) => node.type === 'table')).toBe(true);
    await vi.waitFor(() => expect(strip()).toContain('23 words'));
  });
});
