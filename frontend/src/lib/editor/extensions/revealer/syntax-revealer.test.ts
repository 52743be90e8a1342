import { Editor, type JSONContent } from '@tiptap/core';
import { TextSelection } from '@tiptap/pm/state';
import { describe, expect, test } from 'vitest';
import { NOTE_PARSE_OPTIONS } from '../../format/note-markdown';
import { doc, node, p, t } from '../../format/testing';
import { noteEditorExtensions } from '../editor-extensions';
import { parseWikilinkTarget } from './wikilinks-and-tags';
import { hashedTagColor } from '$lib/tags/tag-records';

function mount(content: JSONContent, pos: number, options = {}): Editor {
  const element = document.createElement('div');
  document.body.appendChild(element);
  const editor = new Editor({
    element,
    extensions: noteEditorExtensions(options),
    content,
    parseOptions: NOTE_PARSE_OPTIONS,
  });
  editor.view.dispatch(editor.state.tr.setSelection(TextSelection.create(editor.state.doc, pos)));
  return editor;
}

const html = (e: Editor) => e.view.dom.innerHTML;

describe('decorations', () => {
  test('syntax widgets around the bold run the cursor touches', () => {
    const e = mount(doc(p(t('a '), t('bold', 'bold'), t(' c'))), 4);
    const widgets = [...e.view.dom.querySelectorAll('.cm-formatting-shortcut')].map((w) => w.textContent);
    expect(widgets).toEqual(['**', '**']);
  });

  test('typed Markdown is dressed and its markers hidden', () => {
    const e = mount(doc(p(t('x')), p(t('say **hi** now'))), 1);
    expect(e.view.dom.querySelectorAll('.cm-formatting-hidden')).toHaveLength(2);
  });

  test('tags: a word with a slash is one, a hex colour is not, inline code is not', () => {
    const e = mount(doc(p(t('#work/q3 and #a1b2c3 and `#code` (#ok)'))), 1, {
      findTag: (name: string) => (name === 'ok' ? { color: 'red;x:y' } : name === 'work/q3' ? { color: '#123456' } : null),
    });
    const tags = [...e.view.dom.querySelectorAll('.kestry-editor-tag')].map((el) => [el.getAttribute('data-tag'), el.getAttribute('style')]);
    expect(tags).toEqual([['#work/q3', '--tag-color: #123456;'], ['#ok', `--tag-color: ${hashedTagColor('ok')};`]]);
  });

  test('wikilinks carry their target, page id and heading slug; the alias is what shows', () => {
    const e = mount(doc(p(t('x')), p(t('see [[Plans/Q3#Next Steps|the plan]] and [[&Intro]]'))), 1, {
      resolvePageId: (page: string) => `id:${page}`,
      activePath: () => 'Here',
    });
    const links = [...e.view.dom.querySelectorAll('.kestry-wikilink')].map((el) => [
      el.textContent,
      el.getAttribute('data-page-id'),
      el.getAttribute('data-heading-slug'),
    ]);
    expect(links).toEqual([['the plan', 'id:Plans/Q3', 'next-steps'], ['&Intro', 'Here', 'intro']]);
  });

  test('a code block with JSON shows the selector with "JSON" and no stored language', () => {
    const e = mount(doc(node('codeBlock', {}, t('{"a": 1}')), p()), 1);
    const select = e.view.dom.querySelector<HTMLSelectElement>('select.kestry-code-language')!;
    expect(select.options[0].textContent).toBe('JSON');
    expect(select.value).toBe('auto');
    expect(e.state.doc.firstChild!.attrs.language).toBeNull();
    expect(html(e)).not.toContain('Start writing code');
  });

  test('an empty code block carries its hint as an attribute, with nothing inside the code', () => {
    const e = mount(doc(node('codeBlock', {}), p()), 1);
    const pre = e.view.dom.querySelector('pre')!;
    expect(pre.getAttribute('data-placeholder')).toBe('// Start writing code...');
    expect(pre.querySelector('[contenteditable="false"]')).toBeNull();
    e.commands.insertContent('x');
    expect(e.view.dom.querySelector('pre')!.hasAttribute('data-placeholder')).toBe(false);
  });
});

test('ArrowRight at the end of bold text adds a plain space and leaves bold', () => {
  const e = mount(doc(p(t('bold', 'bold'))), 5);
  const event = new KeyboardEvent('keydown', { key: 'ArrowRight' });
  expect(e.view.someProp('handleKeyDown', (f) => f(e.view, event))).toBe(true);
  expect(e.state.doc.firstChild!.lastChild).toMatchObject({ text: ' ', marks: [] });
  expect(e.state.selection.from).toBe(6);
  expect(e.state.storedMarks).toEqual([]);
});

test.each([
  ['Page', { page: 'Page', heading: null }],
  ['Page#Head', { page: 'Page', heading: 'Head' }],
  ['Page&Head', { page: 'Page', heading: 'Head' }],
  ['#Head', { page: '', heading: 'Head' }],
  ['&Head', { page: '', heading: 'Head' }],
  ['C#&Goals', { page: 'C#', heading: 'Goals' }],
  ['Plan#Goals&More', { page: 'Plan#Goals', heading: 'More' }],
  ['Plan#A#B', { page: 'Plan', heading: 'A#B' }],
])('wikilink target %s', (target, expected) => {
  expect(parseWikilinkTarget(target)).toEqual(expected);
});
