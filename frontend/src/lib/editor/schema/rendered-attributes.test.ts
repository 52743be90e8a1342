import { Editor, getExtensionField, getRenderedAttributes } from '@tiptap/core';
import type { Mark, Node as PmNode } from '@tiptap/pm/model';
import { afterEach, expect, test } from 'vitest';
import { noteSchemaExtensions } from '../extensions/editor-extensions';
import { NOTE_PARSE_OPTIONS } from '../format/note-markdown';
import { renderedAttributes } from './rendered-attributes';
import { prepareNoteForEditor } from '../format/prepare-note-for-editor';
import { doc, node, p, t } from '../format/testing';

const editors: Editor[] = [];
afterEach(() => {
  for (const e of editors.splice(0)) e.destroy();
});

// every kind of node and mark, with attributes away from their defaults
const NOTE = [
  '# Title',
  'text **bold** *em* ~~gone~~ `code` <u>under</u> [link](https://example.org "T") and $x^2$',
  '- [ ] open\n  - [x] done',
  '- a\n  - b',
  ' 7. seven',
  '> quoted',
  '| A | B |\n| :-: | --: |\n| 1 | **2** |',
  '```ts\nconst a = 1;\n```',
  '$$\n\\frac{1}{2}\n$$',
  '<p data-indent="2" style="margin-left: 4rem;">deep</p>',
  'see <span data-type="kestry-inline-entity" data-entity-type="task" data-id="task_1_abcde" data-title="T" data-date="2025-01-02"></span> now',
  '<div data-type="kestry-block-entity" data-entity-type="event" data-id="ev_1_abcde" data-title="M"></div>',
  '<table data-table-style="banded" class="kestry-table table-style-banded" data-header-row="true"><tbody><tr><th><p>h</p></th></tr>' +
    '<tr><td data-background-color="#ff0000" data-align="center" data-valign="middle" colwidth="120"><p>x</p></td></tr></tbody></table>',
  '<div data-type="column-group" data-layout="split1-2"><div data-type="column" data-width="33%"><p>l</p></div><div data-type="column"><p>r</p></div></div>',
  '<figure data-src="data:image/png;base64,AAAA" data-alt="a" data-width="50%" data-alignment="right"><img src="data:image/png;base64,AAAA"><figcaption>c</figcaption></figure>',
  'a line  \nbroken',
  '---',
].join('\n\n');

type RenderHTML = (props: { node?: PmNode; mark?: Mark; HTMLAttributes: Record<string, unknown> }) => unknown;

test("every node and mark is drawn as the framework's own rendering draws it", () => {
  const editor = new Editor({ extensions: noteSchemaExtensions(), content: prepareNoteForEditor(NOTE), parseOptions: NOTE_PARSE_OPTIONS });
  editors.push(editor);
  // the framework's rendering, as it defines it
  const { extensions, attributes } = editor.extensionManager;
  const frameworks = new Map<string, RenderHTML>();
  for (const extension of extensions) {
    const context = { name: extension.name, options: extension.options, storage: extension.storage, editor };
    const render = getExtensionField<RenderHTML>(extension, 'renderHTML', context);
    if (typeof render === 'function') frameworks.set(extension.name, render);
  }
  const indented = editor.schema.nodeFromJSON(doc(node('heading', { level: 2, indent: 1 }, t('h')), p(t('x')))) as PmNode;
  const seen = new Set<string>();
  for (const root of [editor.state.doc, indented]) {
    root.descendants((n) => {
      const render = frameworks.get(n.type.name);
      if (render && !n.isText) {
        seen.add(n.type.name);
        const expected = render({ node: n, HTMLAttributes: getRenderedAttributes(n, attributes) });
        expect(n.type.spec.toDOM!(n), n.type.name).toEqual(expected);
      }
      for (const mark of n.marks) {
        seen.add(mark.type.name);
        const expected = frameworks.get(mark.type.name)!({ mark, HTMLAttributes: getRenderedAttributes(mark, attributes) });
        expect(mark.type.spec.toDOM!(mark, true), mark.type.name).toEqual(expected);
      }
    });
  }
  expect([...seen].sort()).toEqual(
    expect.arrayContaining(['bold', 'codeBlock', 'column', 'columnGroup', 'kestryImage', 'link', 'mathInline', 'table', 'tableCell', 'taskItem', 'underline']),
  );
});

test('attributes rendering the same class, style or key are joined as the framework joins them', () => {
  const editor = new Editor({ extensions: noteSchemaExtensions() });
  editors.push(editor);
  const item = editor.schema.nodes.paragraph.create();
  const attribute = (name: string, renderHTML?: () => Record<string, unknown> | null) => ({
    type: 'paragraph',
    name,
    attribute: { default: 'v', rendered: true, renderHTML, parseHTML: undefined, keepOnSplit: true, isRequired: false },
  });
  const attributes = [
    attribute('a', () => ({ class: 'one two', style: 'color: red; width: 1px' })),
    attribute('b', () => ({ class: 'two three', style: 'width: 2px', title: 'x' })),
    attribute('c', () => null),
    attribute('d', () => ({ title: '', 'data-x': 0 })),
    attribute('e', () => ({ title: 'y', 'data-x': 1 })),
  ] as never;
  expect(renderedAttributes(item, attributes)).toEqual(getRenderedAttributes(item, attributes));
  expect(Object.keys(renderedAttributes(item, attributes))).toEqual(Object.keys(getRenderedAttributes(item, attributes)));
});

test("every node view is drawn as with the framework's own node views", async () => {
  const { noteEditorExtensions } = await import('../extensions/editor-extensions');
  const mounted = (frameworks: boolean) => {
    const element = document.createElement('div');
    document.body.appendChild(element);
    const editor = new Editor({ element, extensions: noteEditorExtensions(), content: prepareNoteForEditor(NOTE), parseOptions: NOTE_PARSE_OPTIONS });
    editors.push(editor);
    if (frameworks) editor.view.setProps({ nodeViews: editor.extensionManager.nodeViews });
    return editor;
  };
  const lean = mounted(false);
  const framework = mounted(true);
  expect(lean.view.props.nodeViews).not.toBe(framework.view.props.nodeViews);
  expect(Object.keys(lean.view.props.nodeViews ?? {}).sort()).toEqual(Object.keys(framework.view.props.nodeViews ?? {}).filter((k) => k !== 'undefined').sort());
  expect(lean.view.dom.innerHTML).toBe(framework.view.dom.innerHTML);
  expect(lean.view.dom.querySelectorAll('table, [data-type="kestry-block-entity"], li[data-type="taskItem"]').length).toBeGreaterThanOrEqual(3);
});
