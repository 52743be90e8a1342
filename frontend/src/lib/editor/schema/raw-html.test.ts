import { Editor } from '@tiptap/core';
import { afterEach, expect, test } from 'vitest';
import { noteEditorExtensions } from '../extensions/editor-extensions';
import { NOTE_PARSE_OPTIONS, noteTextOf } from '../format/note-markdown';

const editors: Editor[] = [];
afterEach(() => {
  for (const e of editors.splice(0)) e.destroy();
});

function mount(text: string): Editor {
  const element = document.createElement('div');
  document.body.appendChild(element);
  const editor = new Editor({ element, extensions: noteEditorExtensions(), parseOptions: NOTE_PARSE_OPTIONS });
  editor.commands.setNoteText(text, { emitUpdate: false });
  editors.push(editor);
  return editor;
}

const TEXT = 'Press <kbd>Ctrl</kbd> <img src="x.png" onerror="window.hit = 1">\n\n<script>window.hit = 2</script>\n\n<!-- note -->';

test('kept HTML is shown as its source and never made into elements of the page', () => {
  const e = mount(TEXT);
  const page = e.view.dom;
  // (ProseMirror's own separator image after an inline node ending a line is not the note's)
  expect(page.querySelector('kbd, img:not(.ProseMirror-separator), script')).toBeNull();
  const inline = [...page.querySelectorAll('.kestry-raw-html-inline')].map((el) => el.textContent);
  expect(inline).toEqual(['<kbd>', '</kbd>', '<img src="x.png" onerror="window.hit = 1">']);
  expect([...page.querySelectorAll('pre.kestry-raw-html')].map((el) => el.textContent)).toEqual([
    '<script>window.hit = 2</script>',
    '<!-- note -->',
  ]);
  expect((window as { hit?: number }).hit).toBeUndefined();
  // (the page's trailing paragraph is the editor's own)
  expect(noteTextOf(e)).toBe(TEXT + '\n\n<p></p>');
});

test('a kept tag is edited as text in its field; an emptied one goes', () => {
  const e = mount('Press <kbd>Ctrl</kbd> now');
  const tag = () => e.view.dom.querySelector('.kestry-raw-html-inline') as HTMLElement;
  tag().dispatchEvent(new MouseEvent('dblclick', { bubbles: true }));
  const field = tag().querySelector('input')!;
  expect(field.value).toBe('<kbd>');
  field.value = '<kbd class="key">';
  field.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
  expect(noteTextOf(e)).toBe('Press <kbd class="key">Ctrl</kbd> now');

  tag().dispatchEvent(new MouseEvent('dblclick', { bubbles: true }));
  const again = tag().querySelector('input')!;
  again.value = '';
  again.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
  expect(noteTextOf(e)).toBe('Press Ctrl</kbd> now');
});

test('the source of a kept block is its text, edited in place', () => {
  const e = mount('<!-- a -->\n\nafter');
  const start = 1;
  e.view.dispatch(e.state.tr.insertText(' TODO', start + '<!-- a'.length));
  expect(noteTextOf(e)).toBe('<!-- a TODO -->\n\nafter');
});
