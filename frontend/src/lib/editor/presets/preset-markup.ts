// The inserted content of each preset as editor nodes, and the markup and Markdown made from it.
import { getSchema, type JSONContent } from '@tiptap/core';
import { DOMSerializer, Fragment, type Schema } from '@tiptap/pm/model';
import { noteSchemaExtensions } from '../extensions/editor-extensions';
import { PLACEHOLDER_PICTURE } from './placeholder-picture';

const text = (value: string, marks?: JSONContent['marks']): JSONContent => ({ type: 'text', text: value, ...(marks ? { marks } : {}) });
const para = (value = ''): JSONContent => (value ? { type: 'paragraph', content: [text(value)] } : { type: 'paragraph' });
const EMPTY = para();

function columnGroup(layout: string, columns: JSONContent[][]): JSONContent {
  const widths = layout === 'split1-2' ? ['33.333%', '66.666%'] : layout === 'split2-1' ? ['66.666%', '33.333%'] : [];
  return {
    type: 'columnGroup',
    attrs: { layout },
    content: columns.map((content, i) => ({ type: 'column', attrs: { width: widths[i] ?? null }, content })),
  };
}

const emptyColumns = (layout: string, count: number) => [columnGroup(layout, Array.from({ length: count }, () => [EMPTY])), EMPTY];

const heading = (level: number): JSONContent[] => [{ type: 'heading', attrs: { level }, content: [text(`Heading ${level}`)] }, EMPTY];

const cell = (kind: 'tableHeader' | 'tableCell', value: string): JSONContent => ({ type: kind, content: [para(value)] });

/** The table a page gets when nothing says otherwise: a header row and two rows of items. */
export const DEFAULT_TABLE: JSONContent[] = [
  {
    type: 'table',
    attrs: { tableStyle: 'default', hasHeaderRow: true },
    content: [
      { type: 'tableRow', content: ['Header 1', 'Header 2', 'Header 3'].map((v) => cell('tableHeader', v)) },
      { type: 'tableRow', content: ['Item 1', 'Item 2', 'Item 3'].map((v) => cell('tableCell', v)) },
      { type: 'tableRow', content: ['Item 4', 'Item 5', 'Item 6'].map((v) => cell('tableCell', v)) },
    ],
  },
  EMPTY,
];

const CALLOUT_TEXT =
  ' Highlight critical takeaways, project constraints, or high-priority instructions that need to stand out immediately to readers.';
const STORY_TITLE = 'Featured Story or Section';
const STORY_TEXT =
  'Add your narrative, feature overview, or explanatory text here. Highlight the most impactful takeaways for your readers.';
const STORY_IMAGE = { src: PLACEHOLDER_PICTURE, alt: 'Featured media', width: '100%', alignment: 'center' };

const CONTENT: Record<string, JSONContent[]> = {
  'col-2': emptyColumns('2', 2),
  'col-3': emptyColumns('3', 3),
  'col-4': emptyColumns('4', 4),
  'col-split-1-2': emptyColumns('split1-2', 2),
  'col-split-2-1': emptyColumns('split2-1', 2),
  ...Object.fromEntries([1, 2, 3, 4, 5, 6].map((n) => [`heading-${n}`, heading(n)])),
  'bullet-list': [{ type: 'bulletList', content: [{ type: 'listItem', content: [EMPTY] }] }],
  'ordered-list': [{ type: 'orderedList', content: [{ type: 'listItem', content: [EMPTY] }] }],
  'task-checklist': [
    {
      type: 'taskList',
      content: ['First action item', 'Second action item', 'Third action item'].map((v) => ({
        type: 'taskItem',
        attrs: { checked: false },
        content: [para(v)],
      })),
    },
    EMPTY,
  ],
  'callout-box': [{ type: 'blockquote', content: [{ type: 'paragraph', content: [text('Note:', [{ type: 'bold' }]), text(CALLOUT_TEXT)] }] }, EMPTY],
  'code-block': [{ type: 'codeBlock' }],
  'text-image': [
    columnGroup('split2-1', [
      [{ type: 'heading', attrs: { level: 3 }, content: [text(STORY_TITLE)] }, para(STORY_TEXT)],
      [{ type: 'kestryImage', attrs: STORY_IMAGE }],
    ]),
    EMPTY,
  ],
  divider: [{ type: 'horizontalRule' }, EMPTY],
  table: DEFAULT_TABLE,
  'math-equation': [{ type: 'mathBlock', attrs: { latex: 'E = mc^2' } }, EMPTY],
  'math-inline': [{ type: 'mathInline', attrs: { latex: 'x' } }],
};

const pipeRows = (...lines: string[]) => `${lines.join('\n')}\n\n`;

const MARKDOWN: Record<string, string> = {
  'col-2': pipeRows('| Left Column | Right Column |', '| --- | --- |', '| Left | Right |'),
  'col-3': pipeRows('| Col 1 | Col 2 | Col 3 |', '| --- | --- | --- |', '| Left | Middle | Right |'),
  'col-4': pipeRows('| Col 1 | Col 2 | Col 3 | Col 4 |', '| --- | --- | --- | --- |', '| 1 | 2 | 3 | 4 |'),
  'col-split-1-2': pipeRows('| Sidebar (33%) | Main Content (67%) |', '| --- | --- |', '| Nav / Metadata | Main Story |'),
  'col-split-2-1': pipeRows('| Main Content (67%) | Sidebar (33%) |', '| --- | --- |', '| Main Story | Supplementary |'),
  ...Object.fromEntries([1, 2, 3, 4, 5, 6].map((n) => [`heading-${n}`, `${'#'.repeat(n)} Heading ${n}\n\n`])),
  'bullet-list': '- \n',
  'ordered-list': '1. \n',
  'task-checklist': pipeRows('- [ ] First action item', '- [ ] Second action item', '- [ ] Third action item'),
  'callout-box': `> **Note:**${CALLOUT_TEXT}\n\n`,
  'code-block': '```\n```\n',
  'text-image': [
    '<div data-type="column-group" data-layout="split2-1">',
    '<div data-type="column" data-width="66.666%">',
    `### ${STORY_TITLE}`,
    STORY_TEXT,
    '</div>',
    '<div data-type="column" data-width="33.333%">',
    `<figure data-type="kestry-image" class="kestry-image-figure" data-alignment="center" data-width="100%"><img src="${PLACEHOLDER_PICTURE}" alt="Featured media" data-width="100%"></figure>`,
    '</div>',
    '</div>',
  ].join('\n\n') + '\n\n',
  divider: '\n\n---\n\n',
  table: pipeRows('| Header 1 | Header 2 | Header 3 |', '| :--- | :--- | :--- |', '| Item 1 | Item 2 | Item 3 |', '| Item 4 | Item 5 | Item 6 |'),
  'math-equation': '$$\nE = mc^2\n$$\n\n',
  'math-inline': '$x$',
};

let schema: Schema | null = null;
const noteSchema = () => (schema ??= getSchema(noteSchemaExtensions()));

/** The preset's inserted content as nodes of `target` (the live editor's schema), or null. */
export function presetContent(id: string, target: Schema = noteSchema()): Fragment | null {
  const content = CONTENT[id];
  return content ? Fragment.fromArray(content.map((json) => target.nodeFromJSON(json))) : null;
}

const made = new Map<string, { html: string; markdown: string } | null>();

/** The preset's markup, drawn once by the editor's own serialiser, and its Markdown. */
export function presetMarkup(id: string): { html: string; markdown: string } | null {
  if (made.has(id)) return made.get(id)!;
  const fragment = presetContent(id);
  let result: { html: string; markdown: string } | null = null;
  if (fragment && typeof document !== 'undefined') {
    const box = document.createElement('div');
    box.appendChild(DOMSerializer.fromSchema(noteSchema()).serializeFragment(fragment, { document }));
    result = { html: box.innerHTML, markdown: MARKDOWN[id] ?? '' };
  }
  made.set(id, result);
  return result;
}
