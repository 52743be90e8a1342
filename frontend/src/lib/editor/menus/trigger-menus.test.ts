import { afterEach, describe, expect, it } from 'vitest';
import { Editor } from '@tiptap/core';
import { TextSelection } from '@tiptap/pm/state';
import { noteSchemaExtensions } from '../extensions/editor-extensions';
import { NOTE_PARSE_OPTIONS, noteTextOf } from '../format/note-markdown';
import { prepareNoteForEditor } from '../format/prepare-note-for-editor';
import { pageMenu } from '../page/page-menus';
import { chooseRow } from './menu-choices';
import { menuKey, searchHighlight } from './menu-keys';
import { HEADING_TRIGGER, pickerRows, tagRows } from './menu-rows';
import { TriggerMenus } from './trigger-menus';
import type { TriggerMenu } from './trigger-menu.svelte';

let editor: Editor;
let menu: TriggerMenu;
const added: { name: string; color: string }[] = [];
let tree: string[] = [];
let documents: Record<string, unknown> = { 'Projects/Plan.md': {}, 'Help.md': {} };
const host = { openImageLibrary() {}, tableChanged() {}, addTag: (t: { name: string; color: string }) => added.push(t) };
afterEach(() => {
  editor?.destroy();
  tree = [];
  documents = { 'Projects/Plan.md': {}, 'Help.md': {} };
});

/** An editor over `text` (cursor at "¦") with the trigger menus fed from small fixtures. */
function setUp(text: string) {
  const [before, after = ''] = text.split('¦');
  menu = pageMenu(() => editor, {
    tags: () => [{ id: 'tag_work', name: 'work', color: 'red;background:url(x)' }],
    tagColour: () => '#10B981',
    scopeTree: () => [],
    documents: () => documents,
    tree: () => tree,
  });
  editor = new Editor({
    extensions: [...noteSchemaExtensions(), TriggerMenus.configure({ menu, choose: (e, m, row) => chooseRow(e, m, row, host) })],
    content: prepareNoteForEditor(before + after),
    parseOptions: NOTE_PARSE_OPTIONS,
  });
  let at = editor.state.doc.content.size - 1;
  if (after) editor.state.doc.descendants((node, pos) => {
    const i = node.isText ? node.text!.indexOf(after.trim().split('\n')[0]) : -1;
    if (i >= 0 && at === editor.state.doc.content.size - 1) at = pos + i;
  });
  editor.view.dispatch(editor.state.tr.setSelection(TextSelection.create(editor.state.doc, at)));
}

/** A key as the browser sends it: first to the plugins, then (unless taken) typed into the page. */
function press(key: string, mods: { ctrlKey?: boolean } = {}) {
  const event = new KeyboardEvent('keydown', { key, ...mods });
  const taken = editor.view.someProp('handleKeyDown', (f) => f(editor.view, event));
  if (taken) return;
  if (key.length === 1 && !mods.ctrlKey) editor.view.dispatch(editor.state.tr.insertText(key));
  else if (key === 'Backspace') editor.commands.deleteRange({ from: editor.state.selection.from - 1, to: editor.state.selection.from });
  else if (key === 'Enter') editor.commands.splitBlock();
}
const type = (text: string) => [...text].forEach((c) => press(c));

describe('when "/" opens the menu', () => {
  it.each([
    ['on an empty line', '¦', {}, 'slash'],
    ['after white space', 'see ¦x', {}, 'slash'],
    ['in the middle of a word', 'and¦', {}, null],
    ['in a code block', '```\nx¦\n```', {}, null],
    ['with Ctrl', '¦', { ctrlKey: true }, null],
  ])('%s', (_name, text, mods, expected) => {
    setUp(text);
    press('/', mods);
    expect(menu.kind).toBe(expected);
  });
});

describe('the menus steer by keys', () => {
  it.each([
    ['slash', 'Escape', 'close', true],
    ['tag', 'Escape', 'close', false],
    ['slash', ' ', 'append', false],
    ['tag', ' ', 'close', false],
    ['entity', ' ', 'close', false],
    ['slash', 'ArrowLeft', 'close', false],
    ['tag', 'ArrowLeft', 'none', false],
    ['slash', '/', 'close', false],
    ['entity', '@', 'close', false],
    ['tag', '#', 'append', false],
    ['link', ']', 'close', false],
    ['slash', 'Home', 'first', false],
    ['tag', 'Home', 'none', false],
    ['slash', 'PageDown', 'pageDown', false],
    ['entity', 'Enter', 'choose', true],
    ['link', 'Tab', 'choose', true],
    ['link', 'ArrowUp', 'previous', true],
    ['slash', 'Backspace', 'shorten', false],
  ] as const)('%s menu, %j: %s (consumed %s)', (kind, key, action, consumed) => {
    expect(menuKey(kind, { key })).toEqual({ action, consumed });
  });

  it('the task search moves over the field (-1), the create row (-2) and the results', () => {
    const walk = (key: 'ArrowDown' | 'ArrowUp', from: number, results: number, steps: number) => {
      const seen = [];
      for (let i = 0, at = from; i < steps; i++) seen.push((at = searchHighlight(key, at, results)));
      return seen;
    };
    expect(walk('ArrowDown', -1, 2, 4)).toEqual([0, 1, -2, 0]);
    expect(walk('ArrowUp', -1, 2, 4)).toEqual([-2, 1, 0, -1]);
    expect(walk('ArrowDown', -1, 0, 3)).toEqual([-2, -1, -2]);
    expect(walk('ArrowUp', -1, 0, 2)).toEqual([-2, -1]);
  });
});

describe('typing into an open menu', () => {
  it('"/tab" Enter on an empty line gives the default table in place of the line', () => {
    setUp('Intro¦');
    press('Enter');
    type('/tab');
    expect([menu.kind, menu.query, menu.highlighted?.key]).toEqual(['slash', 'tab', 'table']);
    press('Enter');
    expect(menu.kind).toBeNull();
    expect(noteTextOf(editor)).toMatch(/^Intro\n\n\| Header 1 \| Header 2 \| Header 3 \|\n/);
    expect(noteTextOf(editor)).not.toContain('/tab');
  });

  it('Backspace shortens the query, and closes the menu once it is empty', () => {
    setUp('¦');
    type('/ab');
    press('Backspace');
    expect(menu.query).toBe('a');
    press('Backspace');
    press('Backspace');
    expect(menu.kind).toBeNull();
  });

  it('"#newtag" Enter creates the tag and writes it with a space', () => {
    setUp('¦');
    type('#newtag');
    expect(menu.rows[0]).toMatchObject({ badge: 'Create', title: '#newtag' });
    press('Enter');
    expect(added.at(-1)).toEqual({ name: 'newtag', color: '#10B981' });
    expect(editor.state.doc.textContent).toBe('#newtag ');
  });

  it('a tag colour that is not a colour gives the hashed one', () => {
    setUp('¦');
    type('#wo');
    expect(menu.rows.find((r) => r.title === '#work')?.colour).toBe('#10B981');
  });

  it('"[[" opens the picker at the first "[" and a page row writes the link', () => {
    setUp('See ¦x');
    type('[[');
    expect([menu.kind, menu.anchor]).toEqual(['link', 5]);
    type('pla');
    expect(menu.highlighted?.title).toBe('Plan');
    press('Enter');
    expect(editor.state.doc.textContent).toBe('See [[ Plan ]]x');
  });
});

describe('what the lists take from the page and the workspace', () => {
  it('a tag written since the last opening is offered at the next', () => {
    setUp('¦');
    type('#fresh');
    expect(menu.rows.map((r) => r.title)).toEqual(['#fresh']);
    press(' ');
    type('#');
    expect(menu.rows.map((r) => r.title)).toEqual(['#work', '#fresh']);
  });

  it('a workspace tree replaced while the picker is open is listed at the next key', () => {
    setUp('¦');
    type('[[');
    expect(menu.rows.map((r) => r.title)).not.toContain('Ideas');
    tree = ['Ideas.md'];
    type('i');
    expect(menu.rows.map((r) => r.title)).toContain('Ideas');
  });

  it.each([
    ['a workspace tree replaced', () => (tree = ['Ideas.md'])],
    ['a note opened', () => (documents = { ...documents, 'Ideas.md': {} })],
  ])('%s between two openings of the picker is listed at the second', (_name, change) => {
    setUp('¦');
    type('[[');
    expect(menu.rows.map((r) => r.title)).not.toContain('Ideas');
    press('Escape');
    change();
    type(' [[');
    expect(menu.kind).toBe('link');
    expect(menu.rows.map((r) => r.title)).toContain('Ideas');
  });
});

describe('the link picker rows', () => {
  const source = {
    headings: () => [
      { level: 1, text: 'Goals', slug: 'goals' },
      { level: 2, text: 'Help wanted', slug: 'help-wanted' },
    ],
    pages: () => [
      { id: 'Help', title: 'Help', path: 'Help' },
      { id: 'Projects/Plan', title: 'Plan', path: 'Projects/Plan' },
      { id: 'Other', title: 'Other', path: 'Other' },
    ],
  };
  it.each([
    ['', [HEADING_TRIGGER, 'Help', 'Plan', 'Other']],
    ['he', [HEADING_TRIGGER, 'Help', 'Other']],
    ['&', ['Goals', 'Help wanted']],
    ['#go', ['Goals']],
    ['proj', ['Plan']],
  ])('%j', (query, titles) => {
    expect(pickerRows(source, query).map((r) => r.title)).toEqual(titles);
  });

  it('a tag written only in the page is offered under its own id', () => {
    const rows = tagRows({ tags: [], written: ['q3/plan'], colourOf: () => '#111111' }, '');
    expect(rows.map((r) => [r.key, r.badge])).toEqual([['tag_q3_plan', 'Tag']]);
  });
});
