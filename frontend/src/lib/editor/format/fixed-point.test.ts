import type { JSONContent } from '@tiptap/core';
import { describe, expect, test } from 'vitest';
import { doc, expectSameReadings, load, node, p, save, t } from './testing';

/**
 * Documents a user can make whose text is easy to get wrong. For each, the saved text is a
 * fixed point (saving what it loads gives the same text) and loading it gives the document back.
 */
const code = (text: string, language: string | null = null) => node('codeBlock', { language }, ...(text ? [t(text)] : []));
const li = (...content: JSONContent[]) => node('listItem', {}, ...content);
const bullets = (...items: JSONContent[]) => node('bulletList', { tight: true }, ...items);

const AWKWARD: Array<[string, JSONContent]> = [
  ['a typed \\*', doc(p(t('a typed \\* stays')))],
  ['stars, underscores, tildes, brackets', doc(p(t('*not em* _not em_ ~~no~~ [no](link) snake_case')))],
  ['prices with dollars', doc(p(t('from $10-$20, or $5 and $6')))],
  ['a dollar pair around a formula-like text', doc(p(t('$x$ and $$y$$ typed')))],
  ['a backslash before a dollar and at the end', doc(p(t('C:\\$HOME\\')))],
  ['code with backslashes and dollars', doc(code('echo "\\$x" \\\\ $y\n$$ not math $$\n\\*', 'bash'))],
  ['code with fence lines and blank lines', doc(code('```\n~~~\n\n\n- item\n# head\n    indented'))],
  ['emphasis its delimiters cannot carry', doc(p(t('a'), t('(b)', 'bold'), t('c and x'), t('[y]', 'italic'), t('z '), t('~', 'strike'), t('!')))],
  ['bold over part of a code span', doc(p(t('a', 'bold', 'code'), t('b', 'code'), t(' and '), t('c', 'code', 'italic'), t('d', 'italic')))],
  ['a link around code, an image and text', doc(p(t('see ', 'bold'), t('npm', 'bold', 'code', { type: 'link', attrs: { href: 'https://x.example' } }), node('inlineImage', { src: 'i.png', alt: 'i' }), t(' now')))],
  ['inline code with dollars and a backslash', doc(p(t('run '), t('$x \\* `y`', 'code'), t(' now')))],
  ['math with backslashes', doc(node('mathBlock', { latex: '\\begin{aligned} a &= b \\\\ c &= d \\end{aligned}' }), p(t('so '), node('mathInline', { latex: '\\sqrt{2}' })))],
  ['math that "$" cannot carry', doc(p(node('mathInline', { latex: '5' }), t(' '), node('mathInline', { latex: 'a$b' }), t(' '), node('mathInline', { latex: '' })))],
  ['literal markers at line starts', doc(p(t('- not a list')), p(t('# not a heading')), p(t('1. not ordered')), p(t('2) nor this')), p(t('+')), p(t('> not quoted')), p(t('===')))],
  ['a heading ending in hashes', doc(node('heading', { level: 2 }, t('C #')), node('heading', { level: 3 }, t('#')))],
  ['spaces a user typed', doc(p(t('    four leading')), p(t('double  space and trailing  ')), p(t('\ttab')), p(t('bold ', 'bold'), t('end')))],
  ['HTML, entities and shortcodes typed as text', doc(p(t('<p></p> &copy; &#35; <b>x</b> AT&T')), p(t(':::task-card[Not a card]')), p(t('::task[nor this]')), node('blockquote', {}, p(t('[!NOTE]'))))],
  ['reversed link text and a link with spaces', doc(p(t('(https://a.example)[label]')), p(t('go', { type: 'link', attrs: { href: 'https://a.example/x y(1)' } })))],
  ['nested lists', doc(bullets(li(p(t('a')), bullets(li(p(t('b')), bullets(li(p(t('c')))))))), node('orderedList', { start: 1, tight: true }, li(p(t('one')), node('orderedList', { start: 1, tight: true }, li(p(t('two')))))))],
  ['lists right after lists', doc(bullets(li(p(t('a')))), bullets(li(p(t('b')))), node('taskList', { tight: true }, node('taskItem', { checked: true }, p(t('c')))))],
  ['a heading in a tight list item', doc(bullets(li(p(t('a')), node('heading', { level: 3 }, t('h'))), li(p(t('b')))))],
  ['code and math in list items', doc(bullets(li(p(t('x')), code('x\n\ny')), li(p(t('m')), node('mathBlock', { latex: 'a' }))))],
  ['pipe cell with a bar, spaces and math', doc(node('table', {}, node('tableRow', {}, node('tableHeader', {}, p(t('a|b')))), node('tableRow', {}, node('tableCell', {}, p(t(' pad '), node('mathInline', { latex: 'x' }))))))],
  ['a cell whose inline code holds a bar', doc(node('table', {}, node('tableRow', {}, node('tableHeader', {}, p(t('a|b', 'code')))), node('tableRow', {}, node('tableCell', {}, p(t('c')))))) ],
  ['a heading with a line break', doc(node('heading', { level: 1 }, t('one'), { type: 'hardBreak' }, t('two')))],
  ['hostile image attributes', doc(node('kestryImage', { src: 'x" onerror="alert(1)', alt: '"><script>alert(1)</script>', width: '100%;background:url(evil)', height: '10px}body{color:red', alignment: 'left;position:fixed', caption: '</figcaption><img src=x onerror=alert(1)>' }))],
  ['hostile table attributes', doc(node('table', { tableStyle: 'x" onclick="alert(1)' }, node('tableRow', {}, node('tableHeader', { backgroundColor: 'red;position:fixed', align: 'center;x:y' }, p(t('h'))))))],
  ['hostile entity texts', doc(p(node('kestryInlineEntity', { id: 'task_1_"x', title: '"><!-- -->\n\nnext', date: '" onmouseover="x', priority: 'high' })), node('kestryBlockEntity', { id: 'ev_2', entityType: 'event', title: 'a%zz', description: 'line\n\nbreak <b>' }))],
  ['a code block in a column with blank lines', doc(node('columnGroup', {}, node('column', {}, code('a\n\n\nb')), node('column', {}, p(t('$x$ \\* <i>')))))],
  ['code ending in a line break, in Markdown and in a column', doc(code('x\n'), node('columnGroup', {}, node('column', {}, code('y\n')), node('column', {}, p(t('z')))))],
  ['indented blocks with awkward text', doc(node('paragraph', { indent: 3 }, t('$5 and *x* '), t('b', 'bold')), node('blockquote', { indent: 1 }, p(t('q'))))],
];

/** A document as the editor holds it after loading, for comparison with the one saved. */
const canonical = (d: JSONContent) => load(save(d));

describe('the saved text is a fixed point', () => {
  test.each(AWKWARD)('%s', (_name, d) => {
    const once = save(d);
    expect(save(load(once))).toBe(once);
  });
});

describe('loading the saved text gives the document back', () => {
  const SAME_DOCUMENT = AWKWARD.filter(([name]) => !name.startsWith('hostile') && name !== 'a heading with a line break');
  test.each(SAME_DOCUMENT)('%s', (_name, d) => {
    const texts = (n: JSONContent): string[] => [n.text ?? '', ...(n.content ?? []).flatMap(texts)];
    const loaded = canonical(d);
    expect(texts(loaded).join('')).toBe(texts(d).join(''));
    expect(load(save(loaded))).toEqual(loaded);
  });

  test('a typed \\* is stored escaped once and comes back as typed', () => {
    expect(save(doc(p(t('\\*'))))).toBe('\\\\\\*');
    expect(load('\\\\\\*').content![0].content).toEqual([t('\\*')]);
  });

  test('"$10-$20" is stored with escaped dollars and stays text', () => {
    expect(save(doc(p(t('$10-$20'))))).toBe('\\$10-\\$20');
    expect(load('\\$10-\\$20').content![0].content).toEqual([t('$10-$20')]);
  });

  test('code keeps its backslashes and dollars', () => {
    const [block] = load(save(doc(code('a \\* $x$ \\\\', 'sh')))).content!;
    expect(block).toMatchObject({ type: 'codeBlock', attrs: { language: 'sh' }, content: [t('a \\* $x$ \\\\')] });
  });

  test('typed spaces survive', () => {
    const loaded = canonical(doc(p(t('    four')), p(t('a  b  '))));
    expect(loaded.content!.map((b) => b.content![0].text)).toEqual(['    four', 'a  b  ']);
  });
});

describe('the document read from the reader\'s DOM is the one read from its HTML', () => {
  test.each(AWKWARD)('%s', (_name, d) => {
    expectSameReadings(save(d));
  });
});

describe('own elements with hostile values', () => {
  test('image styles hold only allowed values and the attributes stay escaped', () => {
    const text = save(AWKWARD.find(([n]) => n === 'hostile image attributes')![1]);
    expect(text).not.toMatch(/url\(|position:|body\{|<script|onerror="alert/);
    expect(text).toContain('style="width: 100%; display: inline-block;');
    const img = load(text).content![0];
    expect(img.attrs).toMatchObject({ width: '100%', height: 'auto', alignment: 'center', caption: '</figcaption><img src=x onerror=alert(1)>' });
  });

  test('table style names and cell styles fall back to defaults', () => {
    const text = save(AWKWARD.find(([n]) => n === 'hostile table attributes')![1]);
    expect(text).toBe('| h |\n| --- |');
  });

  test('entity texts come back exactly, and nothing escapes the element', () => {
    const d = AWKWARD.find(([n]) => n === 'hostile entity texts')![1];
    const text = save(d);
    expect(text.split('\n\n')).toHaveLength(2);
    const [para, block] = load(text).content!;
    expect(para.content![0].attrs).toMatchObject({ id: 'task_1_"x', title: '"><!-- -->\n\nnext', date: '" onmouseover="x' });
    expect(block.attrs).toMatchObject({ title: 'a%zz', description: 'line\n\nbreak <b>' });
  });
});
