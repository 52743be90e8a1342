import { Editor, type JSONContent } from '@tiptap/core';
import { TextSelection } from '@tiptap/pm/state';
import { afterEach, describe, expect, test } from 'vitest';
import { NOTE_PARSE_OPTIONS } from '../format/note-markdown';
import { doc, node, p, t } from '../format/testing';
import { detectProgrammingLanguage, languageDisplayName } from '../schema/code-language';
import { noteEditorExtensions } from './editor-extensions';

// an editor left alive runs its view's timers after the test's document is gone
const editors: Editor[] = [];
afterEach(() => {
  for (const e of editors.splice(0)) e.destroy();
});

function typeAt(content: JSONContent, pos: number, text: string): Editor {
  const editor = new Editor({ extensions: noteEditorExtensions(), content, parseOptions: NOTE_PARSE_OPTIONS });
  editors.push(editor);
  editor.view.dispatch(editor.state.tr.setSelection(TextSelection.create(editor.state.doc, pos)));
  for (const ch of text) {
    const { from, to } = editor.state.selection;
    const handled = editor.view.someProp('handleTextInput', (f) => f(editor.view, from, to, ch, () => editor.state.tr));
    if (!handled) editor.view.dispatch(editor.state.tr.insertText(ch, from, to));
  }
  return editor;
}

describe('typed block syntax', () => {
  test.each([
    ['[x] ', { type: 'taskList', checked: true }],
    ['[ ] ', { type: 'taskList', checked: false }],
    ['- [] ', { type: 'taskList', checked: false }],
  ])('%j at the start of an empty line makes a task item', (typed, expected) => {
    const e = typeAt(doc(p()), 1, typed);
    const first = e.state.doc.firstChild!;
    expect(first.type.name).toBe(expected.type);
    expect(first.firstChild!.attrs.checked).toBe(expected.checked);
  });

  test('three backticks, a language and a space make a code block with that language', () => {
    const e = typeAt(doc(p()), 1, '```C++ ');
    expect(e.state.doc.firstChild!.type.name).toBe('codeBlock');
    expect(e.state.doc.firstChild!.attrs.language).toBe('C++');
  });
});

test('after a change the document ends with a paragraph', () => {
  const e = typeAt(doc(node('codeBlock', {}, t('x'))), 2, 'y');
  expect(e.state.doc.lastChild!.type.name).toBe('paragraph');
});

test.each([
  ['{"a": [1, 2]}', 'json'],
  ['<div class="x">hi</div>', 'html'],
  ['SELECT * FROM t WHERE a = 1', 'sql'],
  ['def main():\n    print("x")', 'python'],
  ['fn main() { println!("x"); }', 'rust'],
  ['#include <stdio.h>\nint main() {}', 'cpp'],
  ['interface A { b: string }', 'typescript'],
  ['abc', null],
])('detects %j as %s', (text, language) => {
  expect(detectProgrammingLanguage(text)).toBe(language);
});

test.each([
  ['ts', 'TypeScript'],
  ['C++', 'C++'],
  ['plaintext', null],
  ['', null],
  ['elixir', 'Elixir'],
])('language %j is shown as %j', (key, name) => {
  expect(languageDisplayName(key)).toBe(name);
});

test('placeholders: the lone paragraph of a column, and the empty paragraph at the cursor', () => {
  const group = node('columnGroup', {}, node('column', {}, p()), node('column', {}, p(t('x'))));
  const element = document.createElement('div');
  const e = new Editor({ element, extensions: noteEditorExtensions(), content: doc(group, p()), parseOptions: NOTE_PARSE_OPTIONS });
  e.view.dispatch(e.state.tr.setSelection(TextSelection.atEnd(e.state.doc)));
  const hints = [...element.querySelectorAll('[data-placeholder]')].map((el) => el.getAttribute('data-placeholder'));
  expect(hints).toEqual(['+ Add block to get started', "Type '/' for commands..."]);
});
