import { afterEach, describe, expect, it, vi } from 'vitest';
import type { Editor } from '@tiptap/core';
import { doc, editorWith, node, p, t } from '../format/testing';
import { BlockHandle } from './block-handle.svelte';
import { deleteBlockTr, moveBlockTr } from './block-moves';
import { watchOwnDrags } from './own-drags';

const h = (text: string) => node('heading', { level: 2 }, t(text));
const texts = (e: Editor) => e.state.doc.children.map((n) => n.textContent);
/** where each top-level block starts */
const starts = (e: Editor) => {
  const at: number[] = [];
  e.state.doc.forEach((_n, offset) => at.push(offset));
  return [...at, e.state.doc.content.size];
};

let editors: Editor[] = [];
const make = (...blocks: ReturnType<typeof p>[]) => {
  const e = editorWith(doc(...blocks));
  editors.push(e);
  return e;
};
afterEach(() => {
  for (const e of editors) e.destroy();
  editors = [];
});

describe('moving and deleting a block', () => {
  // blocks A, B, C; a target is the start of the block before which it lands (3 = the end)
  it.each([
    ['below the next block', 0, 2, ['B', 'A', 'C']],
    ['to the end', 0, 3, ['B', 'C', 'A']],
    ['above the first', 2, 0, ['C', 'A', 'B']],
    ['onto its own start', 1, 1, null],
    ['onto its own end', 1, 2, null],
  ])('%s', (_name, block, target, expected) => {
    const e = make(p(t('A')), p(t('B')), p(t('C')));
    const at = starts(e);
    const tr = moveBlockTr(e.state, at[block], at[target]);
    if (expected === null) return expect(tr).toBeNull();
    e.view.dispatch(tr!);
    expect(texts(e)).toEqual(expected);
    expect(e.state.selection.$from.pos).toBe(starts(e)[expected.indexOf(['A', 'B', 'C'][block])]);
  });

  it.each([
    ['one of several', [p(t('A')), p(t('B'))], 1, ['A']],
    ['the only block: one empty paragraph stays', [h('Only')], 0, ['']],
  ])('deleting %s', (_name, blocks, index, expected) => {
    const e = make(...blocks);
    e.view.dispatch(deleteBlockTr(e.state, starts(e)[index])!);
    expect(texts(e)).toEqual(expected);
    expect(e.state.doc.lastChild!.type.name).toBe('paragraph');
  });
});

/** A drop event as a drag would send it, with these drag data. */
function dropEvent(data: Record<string, string>) {
  return {
    dataTransfer: { types: Object.keys(data), getData: (type: string) => data[type] ?? '' },
    preventDefault: vi.fn(),
    target: null,
    clientX: 0,
    clientY: 0,
  } as unknown as DragEvent;
}

describe('drops on the page', () => {
  const handleFor = (e: Editor, tableChanged = vi.fn()) =>
    new BlockHandle({ editor: () => e, area: () => document.body, focusPane: vi.fn(), tableChanged });

  it('a grip drag moves its block once, to the target the drag last showed', () => {
    const e = make(p(t('A')), p(t('B')), p(t('C')));
    const handle = handleFor(e);
    handle.dragging = true;
    handle.dragPos = 0;
    handle.dropPos = starts(e)[2];
    const event = dropEvent({ 'kestry/editor-node-pos': '0', 'text/plain': 'A' });
    expect(handle.drop(event)).toBe(true);
    expect(texts(e)).toEqual(['B', 'A', 'C']);
    expect(handle.dragging).toBe(false);
    // the same drop seen a second time (beside the text after inside it) moves nothing more
    expect(handle.drop(event)).toBe(false);
    expect(texts(e)).toEqual(['B', 'A', 'C']);
  });

  it('the delete button removes the hovered block even after the text before it changed', () => {
    const e = make(p(t('A')), p(t('B')), p(t('C')));
    const handle = handleFor(e);
    const element = e.view.dom.children[1] as HTMLElement;
    handle.hovered = { element, top: 0, height: 20, left: 0, width: 100, pos: starts(e)[1] };
    e.view.dispatch(e.state.tr.insertText('longer ', 1));
    handle.remove();
    expect(texts(e)).toEqual(['longer A', 'C']);
    expect(handle.hovered).toBeNull();
  });

  const markup = { 'kestry/block-html': '<h2>Dropped</h2>', 'kestry/block-id': 'table', 'text/plain': '## Dropped' };

  it('markup from a drag of another program is left to the editor', () => {
    const e = make(p(t('A')));
    expect(handleFor(e).drop(dropEvent(markup))).toBe(false);
    expect(texts(e)).toEqual(['A']);
  });

  it('markup from a drag that began in this page is inserted at the target', () => {
    watchOwnDrags();
    const e = make(p(t('A')), p(t('B')));
    const tableChanged = vi.fn();
    const handle = handleFor(e, tableChanged);
    document.dispatchEvent(new Event('dragstart'));
    handle.dropPos = starts(e)[1];
    expect(handle.drop(dropEvent(markup))).toBe(true);
    expect(texts(e)).toEqual(['A', 'Dropped', 'B']);
    expect(e.state.doc.child(1).type.name).toBe('heading');
    expect(tableChanged).toHaveBeenCalledOnce();
  });
});
