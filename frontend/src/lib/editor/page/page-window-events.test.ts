import { describe, expect, it } from 'vitest';
import { EditorState, TextSelection } from '@tiptap/pm/state';
import { doc, editorWith, node, p, t } from '../format/testing';
import { RequestGate, requestedPreset, findHeading, insertRange, tableRequest } from './page-window-events';

const h = (level: number, text: string, id: string | null = null) => node('heading', { level, id }, t(text));

function stateAt(content: ReturnType<typeof doc>, from: number, to = from): EditorState {
  const editor = editorWith(content);
  const state = editor.state;
  editor.destroy();
  return state.apply(state.tr.setSelection(TextSelection.create(state.doc, from, to)));
}

describe('where an inserted block goes', () => {
  // heading "Title" (0-7), paragraph "body" (7-13), and an empty paragraph (13-15) in the second
  const content = doc(h(2, 'Title'), p(t('body')));
  const withEmptyLast = doc(h(2, 'Title'), p(t('body')), p());
  it.each([
    ['focused, cursor in a heading: after the heading', content, 3, 3, true, { from: 7, to: 7 }],
    ['focused, selection in a paragraph: over the selection', content, 8, 10, true, { from: 8, to: 10 }],
    ['not focused: after the last block', content, 3, 3, false, { from: 13, to: 13 }],
    ['not focused: in place of a last empty paragraph', withEmptyLast, 3, 3, false, { from: 13, to: 15 }],
  ])('%s', (_name, start, from, to, focused, expected) => {
    expect(insertRange(stateAt(start, from, to), focused)).toEqual(expected);
  });
});

describe('finding a heading', () => {
  const editor = editorWith(doc(h(1, 'Intro'), h(2, 'Next Steps!'), h(2, 'Named', 'custom-anchor'), h(3, 'next steps')));
  const headings = editor.state.doc;
  editor.destroy();
  const at: number[] = [];
  headings.forEach((_node, offset) => at.push(offset));

  it.each([
    ['slug made from the text', { slug: 'next-steps' }, at[1]],
    ['explicit anchor', { slug: 'custom-anchor' }, at[2]],
    ['text in any case', { text: 'NEXT STEPS' }, at[3]],
    ['slug wins over a text match', { slug: 'intro', text: 'named' }, at[0]],
    ['text when the slug is unknown', { slug: 'nope', text: 'Named' }, at[2]],
    ['nothing matching', { slug: 'nope', text: 'nope' }, null],
    ['no target at all', {}, null],
  ])('%s', (_name, target, expected) => {
    expect(findHeading(headings, target)).toBe(expected);
  });
});

describe('insert requests', () => {
  it('drops a request closer than the gap to the last accepted one', () => {
    const gate = new RequestGate(50);
    expect([0, 30, 49, 50, 99, 101].map((time) => gate.accept(time))).toEqual([true, false, false, true, false, true]);
  });

  it.each([
    [{ type: 'bullet', id: 'bullet-list' }, 'bullet'],
    [{ id: 'bullet-list' }, 'bullet-list'],
    [{ type: 'code', id: 'callout-box' }, 'code'],
    [{ id: 'columns-split-1-2' }, 'columns-split-1-2'],
    [{ id: 'callout-box', html: '<p>sent</p>' }, null],
    [{ id: 'data-table' }, 'data-table'],
    [{ id: 'columns-2', html: '<div data-type="column-group"></div>' }, null],
    [{ id: 'toString' }, null],
    [null, null],
  ])('%j names the preset %s', (detail, expected) => {
    expect(requestedPreset(detail as Record<string, unknown> | null)).toBe(expected);
  });

  it('a table request falls back to 3 x 3 with a header row for missing or unusable sizes', () => {
    expect(tableRequest({ rows: 4, cols: 5, withHeaderRow: false })).toEqual({ rows: 4, cols: 5, withHeaderRow: false });
    expect(tableRequest({ rows: 0, cols: 2.5, withHeaderRow: 'yes' })).toEqual({ rows: 3, cols: 3, withHeaderRow: true });
    expect(tableRequest(undefined)).toEqual({ rows: 3, cols: 3, withHeaderRow: true });
  });
});
