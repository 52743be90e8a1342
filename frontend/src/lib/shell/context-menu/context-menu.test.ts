import { afterEach, beforeAll, describe, expect, it } from 'vitest';
import { Editor } from '@tiptap/core';
import { TextSelection } from '@tiptap/pm/state';
import { NOTE_PARSE_OPTIONS, noteEditorExtensions, noteTextOf } from '$lib/editor';
import { runEditorCommand, type EditorCommand } from './editor-commands';
import { fieldRange, runFieldCommand } from './field-commands';
import { areaOf, areaTitle } from './menu-area';
import { menuEntries, type MenuState } from './menu-entries';
import type { TextClipboard } from './text-clipboard';

beforeAll(() => {
  // the editor measures the cursor to scroll it into view; the test document has no layout
  const noRects = () => ({ length: 0, item: () => null, [Symbol.iterator]: [][Symbol.iterator] }) as unknown as DOMRectList;
  Range.prototype.getClientRects = noRects;
  Range.prototype.getBoundingClientRect = () => new DOMRect();
  Element.prototype.getClientRects = noRects;
  // the test document has no clipboard events; these carry text as the engine's do
  class TextTransfer {
    private data = new Map<string, string>();
    setData(type: string, value: string) {
      this.data.set(type, value);
    }
    getData(type: string) {
      return this.data.get(type) ?? '';
    }
  }
  class PasteEvent extends Event {
    readonly clipboardData: TextTransfer | null;
    constructor(type: string, init: EventInit & { clipboardData?: TextTransfer } = {}) {
      super(type, init);
      this.clipboardData = init.clipboardData ?? null;
    }
  }
  Object.assign(globalThis, { DataTransfer: TextTransfer, ClipboardEvent: PasteEvent });
});

const made: Editor[] = [];
afterEach(() => {
  made.splice(0).forEach((e) => e.destroy());
  document.body.replaceChildren();
});

function fakeClipboard(initial = ''): TextClipboard & { text: string } {
  const board = {
    text: initial,
    readText: async () => board.text,
    writeText: async (text: string) => void (board.text = text),
  };
  return board;
}

const refusing: TextClipboard = {
  readText: () => Promise.reject(new Error('NotAllowedError')),
  writeText: () => Promise.reject(new Error('NotAllowedError')),
};

describe('the area under the pointer', () => {
  document.body.innerHTML = '';
  const html = `
    <nav data-sidebar="left"><span id="tree">row</span><input id="search" type="text"></nav>
    <aside id="other-aside"><span id="in-aside">x</span></aside>
    <aside data-sidebar="tools"><span id="tool">t</span></aside>
    <div data-context="tabs-header"><span id="tab">tab</span></div>
    <div data-kestry-context="page-editor"><p id="status">12 words</p><textarea id="notes"></textarea></div>
    <div contenteditable="true"><b id="editable">e</b></div>
    <div data-kestry-context="tracker"><span id="task">task</span></div>
    <div data-kestry-context="home"><span id="home">New Tab</span></div>
    <div id="loose"></div>
    <input id="checkbox" type="checkbox">`;

  it.each([
    ['search', 'home', 'input'],
    ['notes', 'home', 'input'],
    ['tree', 'editor', 'sidebar-left'],
    ['in-aside', 'editor', 'sidebar-left'],
    ['tool', 'editor', 'sidebar-right'],
    ['tab', 'editor', 'tabs-header'],
    ['status', 'home', 'page-editor'],
    ['editable', 'home', 'page-editor'],
    ['task', 'editor', 'tracker'],
    ['home', 'editor', 'home'],
    ['loose', 'blank', 'home'],
    ['loose', 'tracker', 'tracker'],
    ['loose', 'calendar', 'page-editor'],
    ['checkbox', 'home', 'home'],
  ] as const)('#%s with %s in front is %s', (id, view, area) => {
    document.body.innerHTML = html;
    expect(areaOf(document.getElementById(id), view)).toBe(area);
  });

  it('is general without an element, and the editor reads "Selection" while text is selected', () => {
    expect(areaOf(null, 'editor')).toBe('general');
    expect([areaTitle('page-editor', true), areaTitle('page-editor', false), areaTitle('sidebar-left', true)]).toEqual([
      'Selection',
      'Page Editor',
      'Navigation',
    ]);
  });
});

describe('the entries of each area', () => {
  const BASE: MenuState = {
    hasSelection: false,
    hasEditor: true,
    isSorted: false,
    isLeftSidebarCollapsed: false,
    isToolsOpen: false,
    isSplit: false,
    tabCount: 1,
    vaultSetUp: false,
    can: { print: false, settings: false, images: false, tools: false, lock: false, newWorkspace: true },
  };
  // labels in order, "|" for a rule, "~" before a disabled entry, "+" before one with a badge "Active"
  const shown = (area: Parameters<typeof menuEntries>[0], state: Partial<MenuState>) =>
    menuEntries(area, { ...BASE, ...state })
      .map((e) => (e.type === 'divider' ? '|' : `${e.disabled ? '~' : ''}${e.badge === 'Active' ? '+' : ''}${e.label}`))
      .join(' ');

  it.each([
    ['page-editor', { hasSelection: true }, 'Cut Copy Paste | Bold Italic Underline Inline Code | ~Print / Export...'],
    ['page-editor', {}, 'Undo Redo | Paste Select All | ~Insert Image... | Split View ~Print / Export...'],
    ['page-editor', { hasEditor: false }, '~Undo ~Redo | ~Paste ~Select All | ~Insert Image... | Split View ~Print / Export...'],
    ['page-editor', { isSplit: true, can: { ...BASE.can, print: true, images: true } }, 'Undo Redo | Paste Select All | Insert Image... | +Close Split View Print / Export...'],
    ['sidebar-left', { isSorted: true }, 'New Page New Workspace... | +Sort A-Z Collapse Folders Collapse Sidebar | ~Settings'],
    ['sidebar-left', { isLeftSidebarCollapsed: true, vaultSetUp: true }, 'New Page New Workspace... | Sort A-Z Collapse Folders Show Sidebar | ~Settings ~Lock Workspace'],
    ['sidebar-right', {}, '~Show Tools | ~Settings'],
    ['home', { can: { ...BASE.can, tools: true, settings: true }, isToolsOpen: true }, 'New Page | Hide Left Sidebar Hide Tools | Settings'],
    ['tracker', {}, 'Split View ~Print / Export... | ~Settings'],
    ['tabs-header', {}, 'New Tab | Split View Close All Tabs'],
    ['tabs-header', { tabCount: 2 }, 'New Tab | Split View Close All Tabs Close Other Tabs'],
    ['input', {}, 'Undo | ~Cut ~Copy Paste Select All'],
    ['input', { hasSelection: true }, 'Undo | Cut Copy Paste Select All'],
    ['general', { vaultSetUp: true }, '~Settings ~Lock Workspace'],
  ] as const)('%s with %j', (area, state, expected) => {
    expect(shown(area, state)).toBe(expected);
  });
});

describe('the text entries on a page editor', () => {
  function editorWith(text: string, from: number, to = from): Editor {
    const element = document.createElement('div');
    document.body.append(element);
    const editor = new Editor({ element, extensions: noteEditorExtensions(), parseOptions: NOTE_PARSE_OPTIONS });
    made.push(editor);
    editor.commands.setNoteText(text);
    editor.view.dispatch(editor.state.tr.setSelection(TextSelection.create(editor.state.doc, from, to)));
    return editor;
  }
  const range = (from: number, to = from) => ({ from, to });

  it('copies a selection and pastes it at the cursor, as one step of the editor\'s history each', async () => {
    const clipboard = fakeClipboard();
    // "Alpha beta": "beta" is 7 to 11
    const editor = editorWith('Alpha **beta**', 1);
    await runEditorCommand(editor, 'copy', range(7, 11), clipboard);
    expect(clipboard.text).toBe('**beta**');
    await runEditorCommand(editor, 'paste', range(11), clipboard);
    expect(noteTextOf(editor)).toBe('Alpha **betabeta**');
    await runEditorCommand(editor, 'undo', null, clipboard);
    expect(noteTextOf(editor)).toBe('Alpha **beta**');
  });

  it.each([
    ['cut', range(1, 11), '', 'Alpha beta'],
    ['bold', range(1, 6), '**Alpha** beta', ''],
    ['italic', range(7, 11), 'Alpha *beta*', ''],
    ['underline', range(7, 11), 'Alpha <u>beta</u>', ''],
    ['inlineCode', range(7, 11), 'Alpha `beta`', ''],
  ] as const)('%s acts on the range the menu was opened over', async (command, over, stored, copied) => {
    const clipboard = fakeClipboard();
    const editor = editorWith('Alpha beta', 1);
    await runEditorCommand(editor, command as EditorCommand, over, clipboard);
    expect([noteTextOf(editor), clipboard.text]).toEqual([stored, copied]);
  });

  it('pastes nothing from an empty clipboard and leaves a refused copy to the document', async () => {
    const editor = editorWith('Alpha beta', 1);
    await runEditorCommand(editor, 'paste', range(11), fakeClipboard(''));
    await runEditorCommand(editor, 'copy', range(1, 6), refusing);
    expect(noteTextOf(editor)).toBe('Alpha beta');
    await runEditorCommand(editor, 'selectAll', range(3), refusing);
    expect([editor.state.selection.from, editor.state.selection.to]).toEqual([0, editor.state.doc.content.size]);
  });
});

describe('the text entries on a text field', () => {
  function field(value: string, start: number, end: number) {
    const input = document.createElement('input');
    input.value = value;
    document.body.append(input);
    input.setSelectionRange(start, end);
    const inputs: string[] = [];
    input.addEventListener('input', () => inputs.push(input.value));
    return { input, inputs };
  }

  it('cuts the selection to the clipboard and pastes over the range, telling the field each time', async () => {
    const clipboard = fakeClipboard();
    const { input, inputs } = field('Project Plan', 0, 8);
    await runFieldCommand(input, 'cut', fieldRange(input), clipboard);
    expect([input.value, clipboard.text]).toEqual(['Plan', 'Project ']);
    input.setSelectionRange(4, 4);
    await runFieldCommand(input, 'paste', fieldRange(input), clipboard);
    expect(inputs).toEqual(['Plan', 'PlanProject ']);
    expect(input.selectionStart).toBe(12);
  });
});
