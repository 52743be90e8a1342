import { Editor } from '@tiptap/core';
import { afterEach, expect, test } from 'vitest';
import { noteEditorExtensions } from '../extensions/editor-extensions';
import { NOTE_PARSE_OPTIONS } from '../format/note-markdown';
import { doc, node, p, t } from '../format/testing';

const editors: Editor[] = [];
afterEach(() => {
  for (const e of editors.splice(0)) e.destroy();
});

function mount(editable = true): Editor {
  const element = document.createElement('div');
  document.body.appendChild(element);
  const content = doc(node('taskList', {}, node('taskItem', { checked: false }, p(t('buy milk')))));
  const editor = new Editor({ element, extensions: noteEditorExtensions(), content, parseOptions: NOTE_PARSE_OPTIONS, editable });
  editors.push(editor);
  return editor;
}

const checkedInDoc = (e: Editor) => e.state.doc.firstChild!.firstChild!.attrs.checked;

function tick(e: Editor): HTMLLIElement {
  const item = e.view.dom.querySelector('li.kestry-task-item') as HTMLLIElement;
  const box = item.querySelector('input[type="checkbox"]') as HTMLInputElement;
  box.checked = !box.checked;
  box.dispatchEvent(new Event('change'));
  return item;
}

test('the checkbox sets the item, and the item shows its state and spoken label', () => {
  const e = mount();
  const item = tick(e);
  expect(checkedInDoc(e)).toBe(true);
  expect(item.dataset.checked).toBe('true');
  expect(item.querySelector('input')!.getAttribute('aria-label')).toBe('Task item checkbox for buy milk');
  expect(item.querySelector('label')!.getAttribute('contenteditable')).toBe('false');
  expect(item.lastElementChild!.textContent).toBe('buy milk');

  // the item's text ends three places before the end of its list
  e.view.dispatch(e.state.tr.insertText(' now', e.state.doc.firstChild!.nodeSize - 3));
  expect(e.state.doc.firstChild!.textContent).toBe('buy milk now');
  expect(item.querySelector('span')!.textContent).toBe('Task item checkbox for buy milk now');
});

test('a read-only editor keeps the item as it is', () => {
  const e = mount(false);
  const item = tick(e);
  expect(checkedInDoc(e)).toBe(false);
  expect((item.querySelector('input') as HTMLInputElement).checked).toBe(false);
});
