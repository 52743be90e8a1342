import { Editor } from '@tiptap/core';
import { NodeSelection, TextSelection } from '@tiptap/pm/state';
import { afterEach, describe, expect, test } from 'vitest';
import { NOTE_PARSE_OPTIONS, noteTextOf } from '../format/note-markdown';
import { noteEditorExtensions } from '../extensions/editor-extensions';

const editors: Editor[] = [];
afterEach(() => {
  for (const e of editors.splice(0)) e.destroy();
});

function editorOn(text: string): Editor {
  const editor = new Editor({ extensions: noteEditorExtensions(), parseOptions: NOTE_PARSE_OPTIONS });
  editor.commands.setNoteText(text, { emitUpdate: false });
  editors.push(editor);
  return editor;
}

/** The top-level blocks, a paragraph as its text and a formula as "[math]". */
const blocks = (e: Editor) => {
  const out: string[] = [];
  e.state.doc.forEach((n) => out.push(n.type.name === 'mathBlock' ? '[math]' : `${n.type.name}:${n.textContent}`));
  return out;
};

function typeAt(e: Editor, pos: number, text: string) {
  e.view.dispatch(e.state.tr.setSelection(TextSelection.create(e.state.doc, pos)));
  for (const ch of text) {
    const { from, to } = e.state.selection;
    const handled = e.view.someProp('handleTextInput', (f) => f(e.view, from, to, ch, () => e.state.tr));
    if (!handled) e.view.dispatch(e.state.tr.insertText(ch, from, to));
  }
}

describe('insertMathBlock places the formula', () => {
  test.each([
    ['in an empty line: replaces it, a paragraph after', '', 1, ['[math]', 'paragraph:']],
    ['at the start of a line: before it', 'abcd', 1, ['[math]', 'paragraph:abcd']],
    ['at the end of a line: after it, a paragraph after', 'abcd', 5, ['paragraph:abcd', '[math]', 'paragraph:']],
    ['in the middle: between the halves', 'abcd', 3, ['paragraph:ab', '[math]', 'paragraph:cd']],
  ])('%s', (_name, text, pos, expected) => {
    const e = editorOn(text);
    e.commands.setTextSelection(pos);
    e.commands.insertMathBlock({ isEditing: false });
    expect(blocks(e).slice(0, expected.length)).toEqual(expected);
    expect(e.state.selection).toBeInstanceOf(NodeSelection);
    expect((e.state.selection as NodeSelection).node.attrs.latex).toBe('E = mc^2');
  });

  test('after a selected block: the formula and a paragraph', () => {
    const e = editorOn('---\n\nafter');
    e.view.dispatch(e.state.tr.setSelection(NodeSelection.create(e.state.doc, 0)));
    e.commands.insertMathBlock({ latex: 'a+b', isEditing: false });
    expect(blocks(e).slice(0, 4)).toEqual(['horizontalRule:', '[math]', 'paragraph:', 'paragraph:after']);
  });
});

describe('typed dollars', () => {
  test.each([
    ['$x^2$ ', 'inline', 'x^2'],
    ['Inline $x^2$ here', 'inline', 'x^2'],
    ['cost $1,234.56$', 'text', null],
    ['cost $12$', 'text', null],
    ['$ x$', 'text', null],
    ['a$b$', 'text', null],
    ["$' a + b '$", 'inline', 'a + b'],
    ["$'12'$", 'inline', '12'],
    ["$'f'(x)'$", 'inline', "f'(x)"],
    ["$' '$", 'text', null],
  ])('%j gives %s', (typed, kind, latex) => {
    const e = editorOn('');
    typeAt(e, 1, typed);
    let found: string | null = null;
    e.state.doc.descendants((n) => {
      if (n.type.name === 'mathInline') found = n.attrs.latex;
    });
    expect(found).toBe(latex);
    expect(e.state.doc.textContent).toBe(kind === 'text' ? typed : typed.replace(/\$[^$]*\$/, ''));
  });

  test('"$$" on an empty line opens a block formula with "E = mc^2"', () => {
    const e = editorOn('');
    typeAt(e, 1, '$$');
    const first = e.state.doc.firstChild!;
    expect([first.type.name, first.attrs.latex, first.attrs.isEditing]).toEqual(['mathBlock', 'E = mc^2', true]);
    expect(noteTextOf(e).startsWith('$$\nE = mc^2\n$$')).toBe(true);
  });
});
