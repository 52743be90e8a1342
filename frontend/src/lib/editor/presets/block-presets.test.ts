import { afterEach, describe, expect, it } from 'vitest';
import type { Editor } from '@tiptap/core';
import { TextSelection } from '@tiptap/pm/state';
import { editorWith } from '../format/testing';
import { noteTextOf } from '../format/note-markdown';
import { blockPresets, slashPresets, toolbarBlockPresets, toolbarColumnPresets, toolbarHeadingPresets, widgetPresets } from './block-presets';
import { insertBlockPreset } from './insert-block-preset';
import { chooseSlashEntry, slashEntries } from './slash-choice';

const host = { opened: 0, tables: 0, openImageLibrary() { host.opened++; }, tableChanged() { host.tables++; } };
let editor: Editor;
afterEach(() => editor?.destroy());

/** An editor over `text` with the cursor at "¦" (which is removed). */
function editorAt(text: string): Editor {
  const [before, after] = text.split('¦');
  editor = editorWith(before + '\u2063' + after);
  let at = 0;
  editor.state.doc.descendants((node, pos) => {
    const i = node.isText ? node.text!.indexOf('\u2063') : -1;
    if (i >= 0) at = pos + i;
  });
  editor.view.dispatch(editor.state.tr.delete(at, at + 1));
  editor.view.dispatch(editor.state.tr.setSelection(TextSelection.create(editor.state.doc, at)));
  return editor;
}

const stored = () => noteTextOf(editor).trim();
const cursorIn = () => editor.state.selection.$from.parent.type.name;

describe('the preset lists', () => {
  it('derive their rows from the one table, in its order', () => {
    expect([blockPresets, slashPresets, toolbarHeadingPresets, toolbarColumnPresets, toolbarBlockPresets, widgetPresets].map((l) => l.length)).toEqual([26, 26, 6, 5, 13, 17]);
    expect(toolbarColumnPresets.map((p) => p.id)).toEqual(['col-2', 'col-3', 'col-4', 'col-split-1-2', 'col-split-2-1']);
    expect(widgetPresets.some((p) => p.group === 'columns')).toBe(false);
  });

  it('draw their markup with the editor, so it reads back as the same blocks', () => {
    const table = blockPresets.find((p) => p.id === 'table')!;
    expect(table.html).toContain('data-table-style="default"');
    expect(table.html).toContain('data-header-row="true"');
    expect(blockPresets.find((p) => p.id === 'col-split-1-2')!.html).toMatch(/data-layout="split1-2".*data-width="33.333%".*data-width="66.666%"/);
    expect(blockPresets.find((p) => p.id === 'math-equation')!.html).toContain('data-latex="E%20%3D%20mc%5E2"');
    for (const id of ['task-inline', 'event-block', 'image-block']) {
      const row = blockPresets.find((p) => p.id === id)!;
      expect([row.html, row.markdown]).toEqual([undefined, undefined]);
    }
  });

  it('leave block entities out of the "/" menu in a table', () => {
    editorAt('| a | b |\n| --- | --- |\n| c¦ | d |\n');
    expect(slashEntries(editor.state).map((p) => p.type)).not.toContain('task-block');
    expect(slashEntries(editor.state)).toHaveLength(24);
  });
});

// Each line: the note with the cursor at "¦", the stored text after, the block holding the cursor.
describe('insertBlockPreset', () => {
  it.each([
    ['h2 in a paragraph', 'h2', 'Hello¦', '## Hello', 'heading'],
    ['h3 in a titled heading', 'h3', '# Title¦', '# Title\n\n### Heading 3', 'heading'],
    ['bullet in an empty line', 'bullet', 'a\n\n¦', 'a\n\n-', 'paragraph'],
    ['bullet mid-paragraph goes after it', 'bullet', 'ab¦cd', 'abcd\n\n-', 'paragraph'],
    ['bullet after a heading', 'bullet', '# T¦', '# T\n\n-', 'paragraph'],
    ['checklist after a heading', 'checklist', '# T¦', '# T\n\n- [ ]', 'paragraph'],
    ['quote after a heading', 'quote', '# T¦', '# T\n\n>', 'paragraph'],
    ['code in a paragraph', 'code', 'x = 1¦', '```\nx = 1\n```', 'codeBlock'],
    ['table in an empty line', 'table', 'a\n\n¦', 'a\n\n| Header 1 | Header 2 | Header 3 |\n| --- | --- | --- |\n| Item 1 | Item 2 | Item 3 |\n| Item 4 | Item 5 | Item 6 |', 'paragraph'],
    ['columns by preset id after a heading', 'col-2', '# T¦', '# T\n\n<div data-type="column-group" data-layout="2" class="kestry-column-group layout-2"><div data-type="column" class="kestry-column"><p></p></div>', 'paragraph'],
    ['a widget layout id by its layout', 'columns-3', '¦', 'data-layout="3"', 'paragraph'],
    ['columns inside a column do nothing', 'columns3', '<div data-type="column-group" data-layout="2"><div data-type="column"><p>a¦</p></div><div data-type="column"><p>b</p></div></div>', '<p>a</p></div><div data-type="column" class="kestry-column"><p>b</p></div>', 'paragraph'],
  ])('%s', (_name, type, start, expected, block) => {
    editorAt(start);
    insertBlockPreset(editor, type, host);
    expect(stored()).toContain(expected);
    expect(cursorIn()).toBe(block);
  });

  it('refreshes the table tools after a table and opens the library for an image', () => {
    const before = { ...host };
    editorAt('¦');
    insertBlockPreset(editor, 'data-table', host);
    insertBlockPreset(editor, 'image', host);
    expect([host.tables - before.tables, host.opened - before.opened]).toEqual([1, 1]);
  });
});

describe('a "/" menu choice', () => {
  const preset = (id: string) => blockPresets.find((p) => p.id === id)!;
  it.each([
    ['only the command: the line becomes the table', 'table', 'a\n\n/tab¦', 'tab', /^a\n\n\| Header 1 \| Header 2 \| Header 3 \|/, 'paragraph'],
    ['mid-paragraph: the table after it, the command gone', 'table', 'see /tab¦ here', 'tab', /^see {2}here\n\n\| Header 1/, 'paragraph'],
    ['only the command: a rule in its place', 'divider', '/div¦', 'div', /^---\n/, 'paragraph'],
    ['a heading from the command line', 'heading-2', 'Intro /h2¦', 'h2', /^## Intro(&#32;)?\n/, 'heading'],
    ['columns in place of the command line', 'col-3', '/col¦', 'col', /^<div data-type="column-group" data-layout="3" /, 'paragraph'],
    ['a bullet list in place of the command line', 'bullet-list', '/bul¦', 'bul', /^-\n/, 'paragraph'],
  ])('%s', (_name, id, start, query, expected, block) => {
    editorAt(start);
    const anchor = editor.state.selection.from - 1 - query.length;
    chooseSlashEntry(editor, preset(id), anchor, query, host);
    expect(stored()).toMatch(expected);
    expect(stored()).not.toContain(`/${query}`);
    expect(cursorIn()).toBe(block);
  });
});
