import { Editor, type JSONContent } from '@tiptap/core';
import { TextSelection } from '@tiptap/pm/state';
import { afterEach, describe, expect, test } from 'vitest';
import { doc, node, p, t } from '../format/testing';
import { NOTE_PARSE_OPTIONS } from '../format/note-markdown';
import { noteEditorExtensions } from './editor-extensions';

// Editors left alive keep a DOM observer timer that can fire after the test environment is gone.
const made: Editor[] = [];
afterEach(() => made.splice(0).forEach((e) => e.destroy()));

function editorAt(content: JSONContent, pos: number, to = pos): Editor {
  const editor = new Editor({ extensions: noteEditorExtensions(), content, parseOptions: NOTE_PARSE_OPTIONS });
  made.push(editor);
  editor.view.dispatch(editor.state.tr.setSelection(TextSelection.create(editor.state.doc, pos, to)));
  return editor;
}

function press(editor: Editor, key: string, shiftKey = false): boolean {
  const event = new KeyboardEvent('keydown', { key, shiftKey });
  return editor.view.someProp('handleKeyDown', (f) => f(editor.view, event)) ?? false;
}

const firstIndent = (e: Editor) => e.state.doc.firstChild!.attrs.indent;
const code = (text: string) => doc(node('codeBlock', {}, t(text)));

describe('indentation of plain blocks', () => {
  test('Tab indents one level up to 8; Backspace at the start outdents', () => {
    const e = editorAt(doc(p(t('text'))), 1);
    for (let i = 0; i < 10; i++) expect(press(e, 'Tab')).toBe(true);
    expect(firstIndent(e)).toBe(8);
    expect(press(e, 'Backspace')).toBe(true);
    expect(firstIndent(e)).toBe(7);
    expect(press(e, 'Tab', true)).toBe(true);
    expect(firstIndent(e)).toBe(6);
  });

  test('Enter in an empty indented block outdents it', () => {
    const e = editorAt(doc(node('paragraph', { indent: 2 })), 1);
    expect(press(e, 'Enter')).toBe(true);
    expect(firstIndent(e)).toBe(1);
  });
});

describe('code keys', () => {
  test.each([
    ['Tab inserts two spaces', 'ab', 2, 2, false, 'a  b'],
    ['Shift+Tab removes two leading spaces', '    x', 5, 5, true, '  x'],
    ['Shift+Tab removes a tab', '\tx', 2, 2, true, 'x'],
    ['a selection indents every touched line', 'a\nb\nc', 1, 4, false, '  a\n  b\nc'],
    ['a selection outdents every touched line', '  a\n b\nc', 1, 6, true, 'a\nb\nc'],
  ])('%s', (_name, text, from, to, back, expected) => {
    const e = editorAt(code(text), from, to);
    expect(press(e, 'Tab', back)).toBe(true);
    expect(e.state.doc.firstChild!.textContent).toBe(expected);
  });

  test('Enter on an indented line keeps the indentation', () => {
    const e = editorAt(code('  x'), 4);
    expect(press(e, 'Enter')).toBe(true);
    expect(e.state.doc.firstChild!.textContent).toBe('  x\n  ');
  });
});

test('Tab in the last column of a group that ends the document adds a paragraph and moves there', () => {
  const group = node('columnGroup', {}, node('column', {}, p(t('a'))), node('column', {}, p(t('b'))));
  const e = editorAt(doc(group), 3);
  press(e, 'Tab');
  expect(e.state.selection.$from.parent.textContent).toBe('b');
  press(e, 'Tab');
  expect(e.state.doc.lastChild!.type.name).toBe('paragraph');
  expect(e.state.selection.$from.parent).toBe(e.state.doc.lastChild);
  press(e, 'Tab', true);
});

test('ArrowUp at the start of a document that begins with a code block opens a paragraph above it', () => {
  const e = editorAt(doc(node('codeBlock', {}, t('x')), p(t('after'))), 1);
  expect(press(e, 'ArrowUp')).toBe(true);
  expect(e.state.doc.firstChild!.type.name).toBe('paragraph');
  expect(e.state.selection.from).toBe(1);
});
