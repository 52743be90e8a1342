import { DOMParser } from '@tiptap/pm/model';
import { expect, test } from 'vitest';
import { TagIndexedParser } from './tag-indexed-parser';
import { editorWith } from './testing';

test('the indexed reader reads HTML of every kind of block and mark as ProseMirror does', () => {
  const editor = editorWith('');
  const { schema } = editor;
  const rules = DOMParser.fromSchema(schema).rules;
  const html = [
    '<h2>Head</h2><p>a <strong>b</strong> <em>c</em> <s>d</s> <code>e</code> <u>f</u> <a href="x">g</a>',
    '<span data-type="math-inline" data-latex="x%5E2"></span> <span data-type="kestry-inline-entity" data-entity-type="task" data-id="t1" data-title="T"></span></p>',
    '<ul data-type="taskList"><li data-type="taskItem" data-checked="true"><p>done</p></li></ul>',
    '<ol start="3"><li><p>three</p><ul><li><p>nested</p></li></ul></li></ol><blockquote><p>q</p></blockquote>',
    '<pre><code class="language-ts">let a = 1;</code></pre><div data-type="math-block" data-latex="y"></div>',
    '<table data-table-style="banded"><tbody><tr><th><p>h</p></th></tr><tr><td data-background-color="#ff0000"><p>x</p></td></tr></tbody></table>',
    '<div data-type="column-group" data-layout="2"><div data-type="column"><p>l</p></div><div data-type="column"><p>r</p></div></div>',
    '<p data-indent="2" style="margin-left: 4rem;">deep</p><hr><div data-type="kestry-block-entity" data-entity-type="event" data-id="e1"></div>',
    '<img src="a.png" alt="x"><div><span style="font-weight: bold">styled</span></div>',
  ].join('');
  const dom = document.createElement('div');
  dom.innerHTML = html;
  const read = (parser: DOMParser) => parser.parse(dom, { preserveWhitespace: true }).toJSON();
  const indexed = read(new TagIndexedParser(schema, rules));
  expect(indexed).toEqual(read(new DOMParser(schema, rules)));
  expect(JSON.stringify(indexed)).toContain('"mathInline"');
  editor.destroy();
});
