import type { JSONContent } from '@tiptap/core';
import { describe, expect, test } from 'vitest';
import { doc, expectSameReadings, load, node, p, save, t } from './testing';

/**
 * What the native side does to a note it reads from its Markdown mirror file: line endings,
 * reversed links, list items re-indented to four spaces per level (their own lines moved with
 * them), a blank line before headings; fenced and indented code left alone.
 */
function nativeNormalize(text: string): string {
  const columns = (line: string) => /^[ \t]*/.exec(line)![0].replace(/\t/g, '  ').length;
  const moveLeft = (line: string, by: number) => ' '.repeat(Math.max(0, columns(line) - by)) + line.replace(/^[ \t]*/, '');
  const items: Array<{ read: number; written: number }> = [];
  const closeTo = (column: number) => {
    while (items.length && items[items.length - 1].read > column) items.pop();
  };
  const moved = (line: string) => {
    const item = items[items.length - 1];
    return !item || columns(line) < item.read || item.read === item.written ? line : moveLeft(line, item.read - item.written);
  };
  const out: string[] = [];
  let fence = false;
  let before: 'nothing' | 'blank' | 'code' | 'text' = 'nothing';
  for (let line of text.replace(/\r\n/g, '\n').split('\n')) {
    const trimmed = line.trim();
    if (trimmed.length >= 3 && (trimmed.startsWith('```') || trimmed.startsWith('~~~'))) {
      if (!fence) closeTo(columns(line));
      fence = !fence;
      out.push(moved(line));
      before = 'text';
      continue;
    }
    if (fence) {
      out.push(moved(line));
      continue;
    }
    if (trimmed === '') {
      out.push(line);
      before = 'blank';
      continue;
    }
    if (!items.length && columns(line) >= 4 && before !== 'text') {
      out.push(line);
      before = 'code';
      continue;
    }
    if (line.includes(')[')) line = line.replace(/(?<!\])\((https?:\/\/[^\s)]+)\)\[([^\]\n]+)\]/g, '[$2]($1)');
    const item = /^([ \t]*)(-|\*|\+|\d+\.)(\s+)(.*)$/.exec(line);
    if (item) {
      const c = columns(line);
      closeTo(c);
      const gap = item[4] ? item[3].replace(/\t/g, '  ').length : 1;
      const indent = item[1] ? 4 * Math.max(1, Math.floor(c / 2)) : 0;
      items.push({ read: c + item[2].length + gap, written: item[1] ? indent + item[2].length + 1 : c + item[2].length + gap });
      if (item[1]) line = ' '.repeat(indent) + item[2] + (item[4] ? ' ' + item[4] : '');
    } else {
      closeTo(columns(line));
      line = moved(line);
    }
    const heading = /^(#{1,6})\s+(.*)$/.test(trimmed);
    if (heading && out.length > 0 && out[out.length - 1].trim() !== '') out.push('');
    out.push(line);
    before = heading ? 'code' : 'text';
  }
  return out.join('\n');
}

const li = (...content: JSONContent[]) => node('listItem', {}, ...content);
const list = (type: string, ...items: JSONContent[]) => node(type, { tight: true }, ...items);
const task = (checked: boolean, ...content: JSONContent[]) => node('taskItem', { checked }, ...content);

const NESTED: Array<[string, JSONContent]> = [
  ['bullets three deep', doc(list('bulletList', li(p(t('a')), list('bulletList', li(p(t('b')), list('bulletList', li(p(t('c'))))))), li(p(t('d')))))],
  ['ordered three deep', doc(list('orderedList', li(p(t('a')), list('orderedList', li(p(t('b')), list('orderedList', li(p(t('c'))))))), li(p(t('d')))))],
  ['tasks nested', doc(list('taskList', task(false, p(t('a')), list('taskList', task(true, p(t('b')), list('taskList', task(false, p(t('c')))))))))],
  ['mixed kinds', doc(list('bulletList', li(p(t('a')), list('orderedList', li(p(t('one')), list('taskList', task(true, p(t('t')))))))))],
  ['a code block in a nested item', doc(list('bulletList', li(p(t('a')), list('bulletList', li(p(t('b')), node('codeBlock', {}, t('  - not an item\n\nx')))))))],
  ['a hard break and a paragraph in a nested item', doc(node('bulletList', { tight: false }, li(p(t('a')), list('orderedList', li(p(t('b'), { type: 'hardBreak' }, t('c'))))), li(p(t('d')), p(t('more')))))],
];

describe('a note the native side normalised loads with the same nesting', () => {
  test.each(NESTED)('%s', (_name, d) => {
    const stored = save(d);
    const mirrored = nativeNormalize(stored);
    expect(load(mirrored)).toEqual(load(stored));
    expect(save(load(mirrored))).toBe(stored);
  });

  test('and again after a second pass through the native side', () => {
    const stored = save(NESTED[0][1]);
    expect(load(nativeNormalize(nativeNormalize(stored)))).toEqual(load(stored));
  });
});

const words = (n: JSONContent): string =>
  [n.text ?? '', ...Object.values(n.attrs ?? {}).filter((v) => typeof v === 'string'), ...(n.content ?? []).map(words)].join(' ');

/** Markdown as other tools write it: every word must still be in the document after loading. */
const FOREIGN: Array<[string, string, string[]]> = [
  ['star bullets, four-space nesting, setext heading', 'Title\n=====\n\n* one\n    * two\n        * three\n\nafter', ['Title', 'one', 'two', 'three', 'after']],
  ['tab-indented items and text', '- a\n\t- b\n\tindented line', ['a', 'b', 'indented line']],
  ['aligned table and inline HTML', '| L | C |\n|:--|:-:|\n| x | <b>y</b> |', ['L', 'C', 'x', 'y']],
  ['callout, footnote-like and escapes', '> [!WARNING]\n> careful\n\nref[^1] and \\_x\\_\n\n[^1]: note', ['Warning', 'careful', 'ref', '_x_', 'note']],
  ['math of other tools', 'Euler: $e^{i\\pi}+1=0$.\n\n$$\n\\int_0^1 x\\,dx\n$$', ['Euler', 'e^{i\\pi}+1=0', '\\int_0^1 x\\,dx']],
  ['code fences with tildes and a longer fence', '~~~python\nprint("$x")\n~~~\n\n````\n```\ninner\n```\n````', ['print("$x")', 'inner']],
  ['CRLF line ends and a hard break', 'one\r\ntwo  \r\nthree\\\r\nfour', ['one', 'two', 'three', 'four']],
  ['reversed link and shortcodes', '(https://x.example)[site]\n\n::task[Call Bob]{due=2025-03-01}\n\n:::event-card[Launch]{date="2025-04-01" start="09:30"}\nAgenda\n:::', ['site', 'Call Bob', 'Launch', 'Agenda']],
  ['a legacy nested column group', '<div data-columns="2"><div data-column><p>left</p><div data-type="column-group"><div data-type="column"><p>inner</p></div></div></div><div data-column><p>right</p></div></div>', ['left', 'inner', 'right']],
];

describe('foreign Markdown loads without losing text', () => {
  test.each(FOREIGN)('%s', (_name, text, expected) => {
    const all = words(load(text));
    for (const w of expected) expect(all).toContain(w);
  });

  test('code spans keep shortcodes, callouts and reversed links as written', () => {
    const text = '`::task[x]` `(https://a.example)[b]`\n\n> `[!NOTE]`';
    const [para, quote] = load(text).content!;
    expect(para.content!.map((n) => n.text)).toEqual(['::task[x]', ' ', '(https://a.example)[b]']);
    expect(quote.content![0].content![0].text).toBe('[!NOTE]');
  });

  test('a legacy nested group loads as one group whose column holds the inner blocks in order', () => {
    const [group] = load(FOREIGN[FOREIGN.length - 1][1]).content!;
    expect(group.type).toBe('columnGroup');
    expect(group.content).toHaveLength(2);
    expect(group.content![0].content!.map((b) => b.content![0].text)).toEqual(['left', 'inner']);
  });
});

describe('foreign and native-normalised Markdown is read the same from the reader\'s DOM as from its HTML', () => {
  const texts = [...FOREIGN.map(([name, text]) => [name, text]), ...NESTED.map(([name, d]) => [name, nativeNormalize(save(d))])];
  test.each(texts)('%s', (_name, text) => {
    expectSameReadings(text);
  });
});
