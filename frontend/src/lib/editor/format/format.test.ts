import { describe, expect, test } from 'vitest';
import { doc, expectSameReadings, load, node, p, reload, save, t } from './testing';

/** Texts in the stored form: each must come back from a load and a save exactly as it is. */
const STORED_FORMS: Array<[string, string]> = [
  ['headings', '# One\n\n## Two\n\n###### Six'],
  ['paragraphs and empty paragraphs', 'first\n\n<p></p>\n\n<p></p>\n\nlast'],
  ['blockquote', '> quoted\n>\n> second'],
  ['bullet list, nested', '- a\n  - b\n    - c\n- d'],
  ['loose list', '- a\n\n- b'],
  ['ordered list from 3, right-aligned numbers', ' 9. nine\n10. ten'],
  ['ordered list nested in ordered', '1. a\n   1. b\n      1. c'],
  ['adjacent ordered lists', '1. a\n\n1) b'],
  ['task list, nested', '- [ ] open\n  - [x] done\n- [x] also'],
  ['code block with language', '```ts\nconst a = 1;\n\n// two\n```'],
  ['empty code block', '```\n\n```'],
  ['horizontal rule', 'above\n\n---\n\nbelow'],
  ['marks', '**bold** *italic* ~~strike~~ `code` <u>under</u>'],
  ['links', '[text](https://example.org "Title") and <https://example.org>'],
  ['code with backticks', '``a`b`` and `` `x ``'],
  ['display math', '$$\n\\frac{a}{b}\n$$'],
  ['inline math', 'where $x^2$ holds'],
  ['pipe table', '| a | b |\n| --- | --- |\n| c |  |'],
  ['indented paragraph and heading', '<p data-indent="2" style="margin-left: 4rem;">deep</p>\n\n<h2 data-indent="1" style="margin-left: 2rem;" id="h" data-heading-slug="h">h</h2>'],
  [
    'inline entity',
    'see <span data-type="kestry-inline-entity" data-entity-type="task" data-id="task_1_abcde" data-title="Buy%20milk" data-date="2025-01-02" data-completed="false" data-priority="high" data-original-text="" data-forward-shell="false"></span> now',
  ],
  [
    'block entity',
    '<div data-type="kestry-block-entity" data-entity-type="event" data-id="ev_1_abcde" data-title="Meet" data-description="Room%203" data-date="2025-01-02T09:00" data-completed="false" data-priority="none" data-original-text="" data-forward-shell="false"></div>',
  ],
];

describe('stored forms survive a load and a save unchanged', () => {
  test.each(STORED_FORMS)('%s', (_name, text) => {
    expect(reload(text)).toBe(text);
  });

  test.each(STORED_FORMS)('%s: read the same from the reader\'s DOM as from its HTML', (_name, text) => {
    expectSameReadings(text);
  });
});

describe('own blocks are written as HTML on lines of their own', () => {
  test('column group with a block entity and inline math in a column reloads', () => {
    const d = doc(
      node(
        'columnGroup',
        { layout: 'split1-2' },
        node('column', { width: '33.333%' }, p(t('left '), node('mathInline', { latex: 'a_1' }))),
        node('column', { width: '66.666%' }, node('kestryBlockEntity', { id: 'task_1_aaaaa', title: 'T' })),
      ),
    );
    const text = save(d);
    expect(text.split('\n')[0]).toBe('<div data-type="column-group" data-layout="split1-2" class="kestry-column-group layout-split1-2">');
    expect(text.split('\n')).toHaveLength(3);
    expect(text).toContain('<span data-type="math-inline" data-latex="a_1" class="kestry-math-inline"></span>');
    expect(load(text)).toEqual(load(save(load(text))));
    const reloaded = load(text).content![0];
    expect(reloaded.content![0].content![0].content![1]).toMatchObject({ type: 'mathInline', attrs: { latex: 'a_1' } });
    expect(reloaded.content![1].content![0]).toMatchObject({ type: 'kestryBlockEntity', attrs: { id: 'task_1_aaaaa', title: 'T' } });
  });

  test('an image figure keeps its attributes and caption', () => {
    const image = { src: 'data:image/png;base64,AAAA', alt: 'A "quoted" alt', width: '50%', height: '240px', alignment: 'right', caption: 'Fig <1> & more', imageId: 'img1' };
    const text = save(doc(node('kestryImage', image)));
    expect(text.startsWith('<figure data-src="data:image/png;base64,AAAA" data-alt="A &quot;quoted&quot; alt" title="" data-width="50%" data-height="240px" data-alignment="right"')).toBe(true);
    expect(load(text).content![0]).toMatchObject({ type: 'kestryImage', attrs: { ...image, title: '' } });
  });

  test('a table with a style or a shaded cell is written as HTML and reloads with those attributes', () => {
    const cell = (type: string, text: string, attrs = {}) => node(type, attrs, p(t(text)));
    const d = doc(
      node(
        'table',
        { tableStyle: 'banded', hasBandedRows: true },
        node('tableRow', {}, cell('tableHeader', 'h')),
        node('tableRow', { isTotalRow: true }, cell('tableCell', 'x', { backgroundColor: '#ff0000', align: 'center', valign: 'middle' })),
      ),
    );
    const text = save(d);
    expect(text).toMatch(/^<table data-table-style="banded" class="kestry-table table-style-banded" data-header-row="true" data-header-col="false" data-banded-rows="true" style="min-width: 80px;">\n/);
    expect(text).toContain('<td colspan="1" rowspan="1" data-align="center" data-background-color="#ff0000" data-valign="middle" style="text-align: center;');
    const table = load(text).content![0];
    expect(table.attrs).toMatchObject({ tableStyle: 'banded', hasBandedRows: true });
    expect(table.content![1]).toMatchObject({ attrs: { isTotalRow: true } });
    expect(table.content![1].content![0].attrs).toMatchObject({ backgroundColor: '#ff0000', align: 'center', valign: 'middle' });
    expect(reload(text)).toBe(text);
  });
});

describe('the documents the format names', () => {
  test('a document of one empty paragraph is the empty text, and the empty text one empty paragraph', () => {
    expect(save(doc(p()))).toBe('');
    expect(load('')).toEqual(doc({ type: 'paragraph', attrs: { indent: 0 } }));
  });

  test('a document ending in an empty paragraph ends in the line "<p></p>"', () => {
    expect(save(doc(p(t('a')), p()))).toBe('a\n\n<p></p>');
  });

  test('runs of blank lines become empty paragraphs and stay', () => {
    const text = reload('\n\na\n\n\n\nb');
    expect(text).toBe('<p></p>\n\n<p></p>\n\na\n\n<p></p>\n\n<p></p>\n\nb');
    expect(reload(text)).toBe(text);
  });

  test('a heading id is not stored; the anchor comes back from the text', () => {
    const text = save(doc(node('heading', { level: 2, id: 'custom' }, t('Project Plan: Q3 (final)'))));
    expect(text).toBe('## Project Plan: Q3 (final)');
    const html = save(doc(node('columnGroup', {}, node('column', {}, node('heading', { level: 2 }, t('Project Plan: Q3 (final)'))))));
    expect(html).toContain('<h2 id="project-plan-q3-final" data-heading-slug="project-plan-q3-final">');
  });

  test('dollar amounts stay text, formulas become math, an escaped dollar starts none', () => {
    const inline = (text: string) => load(text).content![0].content!;
    expect(inline('costs $1,234.50$ today')).toEqual([t('costs $1,234.50$ today')]);
    expect(inline('so $a+b$ holds')[1]).toMatchObject({ type: 'mathInline', attrs: { latex: 'a+b' } });
    expect(inline("quoted $'x y'$")[1]).toMatchObject({ type: 'mathInline', attrs: { latex: 'x y' } });
    expect(inline('\\$a+b$')).toEqual([t('$a+b$')]);
  });

  test('a hard break reloads as a hard break, however often it is loaded', () => {
    const d = doc(p(t('one'), { type: 'hardBreak' }, t('two')));
    const text = save(d);
    expect(text).toBe('one\\\ntwo');
    let again = text;
    for (let i = 0; i < 3; i++) again = reload(again);
    expect(again).toBe(text);
    expect(load(text).content![0].content).toEqual(d.content![0].content);
  });

  test.each([
    ['two trailing spaces', 'one  \ntwo', 'one\\\ntwo'],
    ['a break at the end of a block', 'one<br>', 'one<br>'],
    ['a backslash ending the text', 'C:\\', 'C:\\\\'],
  ])('%s keeps its meaning', (_name, text, stored) => {
    expect(reload(text)).toBe(stored);
    expect(reload(stored)).toBe(stored);
  });

  test('emphasis next to punctuation inside a word is written as its element', () => {
    const text = save(doc(p(t('a'), t('(b)', 'bold'), t('c '), t('d', 'italic'))));
    expect(text).toBe('a<strong>(b)</strong>c *d*');
    expect(load(text)).toEqual(load(save(load(text))));
  });

  test('a task-card shortcode loads as a block task shell', () => {
    const [entity] = load(':::task-card[Ship it]{due="2025-02-01" priority=high}').content!;
    expect(entity.type).toBe('kestryBlockEntity');
    expect(entity.attrs).toMatchObject({ title: 'Ship it', date: '2025-02-01', priority: 'high', isForwardShell: true, entityType: 'task' });
    expect(entity.attrs!.id).toMatch(/^draft_task_\d+_[0-9a-z]{5}$/);
  });

  test('a nested list keeps its nesting however often it is loaded', () => {
    let text = '- a\n  - b\n    - c';
    for (let i = 0; i < 5; i++) text = reload(text);
    expect(text).toBe('- a\n  - b\n    - c');
  });
});

describe('content commands read Markdown the way a load does', () => {
  test('setContent normalises the lines once and keeps typed spaces', async () => {
    const { editorWith } = await import('./testing');
    const editor = editorWith('');
    editor.commands.setContent('- a\n    - b\n\nx  y');
    expect(editor.getJSON()).toEqual(load('- a\n  - b\n\nx  y'));
    editor.commands.setNoteText('::task[Call]');
    expect(editor.getJSON().content![0].content![0]).toMatchObject({ type: 'kestryInlineEntity', attrs: { title: 'Call' } });
    editor.destroy();
  });

  test('bare addresses in a note shown in the editor stay text', async () => {
    const { editorWith } = await import('./testing');
    const { noteTextOf } = await import('./note-markdown');
    const editor = editorWith('');
    const text = 'visit http://example.com today\n\nand www.example.org\n\nend http://a.io';
    editor.commands.setNoteText(text);
    expect(noteTextOf(editor)).toBe(text);
    expect(JSON.stringify(editor.getJSON())).not.toContain('"link"');
    editor.destroy();
  });

  test('a copied selection is written as the same Markdown', async () => {
    const { editorWith } = await import('./testing');
    const { markdownStorage } = await import('./note-markdown');
    const editor = editorWith('# H\n\n**a** $x$\n\n<p></p>\n\n- b');
    const slice = editor.state.doc.slice(0, editor.state.doc.content.size);
    expect(markdownStorage(editor).serializer.serialize(slice.content)).toBe('# H\n\n**a** $x$\n\n<p></p>\n\n- b');
    editor.destroy();
  });

  test('a list mixing task items and plain items loads as a bullet list and a task list', () => {
    const text = reload('- item\n  - nested\n- [ ] task\n- [x] done');
    expect(text).toBe('- item\n  - nested\n\n* [ ] task\n* [x] done');
    expect(reload(text)).toBe(text);
  });

  test('a note mixing every construct reads and writes back unchanged', () => {
    const part = [
      '## Section',
      'Some **bold** text with `code`, $x^2$ and a [link](https://example.org).',
      '- item\n  - nested',
      '* [ ] task',
      '```js\nconst a = 1;\n```',
      '| a | b |\n| --- | --- |\n| 1 | 2 |',
      '> quote',
    ].join('\n\n');
    const text = [part, part, part].join('\n\n');
    expect(reload(text)).toBe(text);
  });
});
