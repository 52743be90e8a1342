import { Editor, type JSONContent } from '@tiptap/core';
import { TextSelection, type Transaction } from '@tiptap/pm/state';
import { afterEach, describe, expect, test } from 'vitest';
import { NOTE_PARSE_OPTIONS } from '../format/note-markdown';
import { doc, node, p, t } from '../format/testing';
import { noteEditorExtensions } from './editor-extensions';

const editors: Editor[] = [];
afterEach(() => {
  for (const e of editors.splice(0)) e.destroy();
});

function mount(content: JSONContent, selection: { from: number; to: number }): Editor {
  const element = document.createElement('div');
  document.body.appendChild(element);
  const editor = new Editor({ element, extensions: noteEditorExtensions(), content, parseOptions: NOTE_PARSE_OPTIONS });
  editors.push(editor);
  editor.view.dispatch(editor.state.tr.setSelection(TextSelection.create(editor.state.doc, selection.from, selection.to)));
  return editor;
}

// (a style taken off again leaves an empty attribute behind)
const drawing = (e: Editor) => e.view.dom.innerHTML.replaceAll(' style=""', '');

/** The editor's drawing, and that of an editor made afresh from its document and selection. */
function drawnBothWays(e: Editor): [string, string] {
  const { from, to } = e.state.selection;
  return [drawing(e), drawing(mount(e.getJSON(), { from, to }))];
}

const note = () =>
  doc(
    p(t('say **hi** and #tag now')),
    node('codeBlock', { language: 'js' }, t('const a = 1;')),
    p(t('between [[Page|alias]] and '), t('bold', 'bold')),
    node('codeBlock', {}, t('{"a": 1}')),
    node('columnGroup', {}, node('column', {}, p()), node('column', {}, p(t('x')))),
    p(),
  );

const at = (e: Editor, text: string) => {
  let found = -1;
  e.state.doc.descendants((n, pos) => {
    if (found < 0 && n.isText && n.text!.includes(text)) found = pos + n.text!.indexOf(text);
  });
  return found;
};

describe('decorations kept up to date by the changes alone', () => {
  const edits: Array<[string, (e: Editor) => Transaction]> = [
    ['text typed above everything', (e) => e.state.tr.insertText('typed ', 1)],
    ['text typed into the code', (e) => e.state.tr.insertText(' let b = "s";', at(e, ';') + 1)],
    ['the code emptied', (e) => e.state.tr.delete(at(e, 'const'), at(e, ';') + 1)],
    ['a language chosen', (e) => e.state.tr.setNodeAttribute(at(e, '{"a"') - 1, 'language', 'python')],
    ['the cursor moved into typed Markdown', (e) => e.state.tr.setSelection(TextSelection.create(e.state.doc, at(e, 'hi')))],
    ['the cursor moved onto bold text', (e) => e.state.tr.setSelection(TextSelection.create(e.state.doc, at(e, 'bold') + 2))],
    ['a block split', (e) => e.state.tr.split(at(e, 'and #tag'))],
    ['the lone column paragraph filled', (e) => e.state.tr.insertText('y', at(e, 'x') - 4)],
    // past the number of blocks at which the sets are made afresh
    [
      'a large note put in place of the document',
      (e) => {
        const large = e.schema.nodeFromJSON(doc(...Array.from({ length: 70 }, () => note().content!).flat()));
        return e.state.tr.replaceWith(0, e.state.doc.content.size, large.content);
      },
    ],
    [
      'every code block of the large note given a language',
      (e) => {
        const tr = e.state.tr;
        e.state.doc.descendants((n, pos) => {
          if (n.type.name === 'codeBlock') tr.setNodeAttribute(pos, 'language', 'python');
        });
        return tr;
      },
    ],
    ['everything after the first block deleted', (e) => e.state.tr.delete(e.state.doc.firstChild!.nodeSize, e.state.doc.content.size)],
  ];

  test('after each edit in turn the editor draws what a fresh editor draws', () => {
    const e = mount(note(), { from: 1, to: 1 });
    for (const [name, edit] of edits) {
      e.view.dispatch(edit(e));
      const [kept, fresh] = drawnBothWays(e);
      expect(kept, name).toBe(fresh);
    }
  });

  test("a code block's language selector outlives edits above it", () => {
    const e = mount(note(), { from: 1, to: 1 });
    const before = e.view.dom.querySelector('select.kestry-code-language');
    e.view.dispatch(e.state.tr.insertText('more ', 1));
    expect(e.view.dom.querySelector('select.kestry-code-language')).toBe(before);
  });
});
