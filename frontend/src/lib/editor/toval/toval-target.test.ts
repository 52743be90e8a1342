import { TextSelection } from '@tiptap/pm/state';
import type { Editor } from '@tiptap/core';
import { afterEach, describe, expect, it } from 'vitest';
import { editorWith } from '../format/testing';
import { collectTovalRingContext } from './toval-ring-context';
import { resolveTovalTarget } from './toval-target';

let editor: Editor | null = null;
afterEach(() => {
  editor?.destroy();
  editor = null;
});

/** The document position of the `n`th occurrence (0-based) of `text`, plus `offset`. */
function positionOf(text: string, offset = 0, n = 0): number {
  let found = -1;
  let seen = 0;
  editor!.state.doc.descendants((node, pos) => {
    if (found >= 0 || !node.isText) return found < 0;
    let at = node.text!.indexOf(text);
    while (at >= 0) {
      if (seen === n) {
        found = pos + at + offset;
        return false;
      }
      seen += 1;
      at = node.text!.indexOf(text, at + 1);
    }
    return true;
  });
  if (found < 0) throw new Error(`no ${text}`);
  return found;
}

function select(markdown: string, from: () => number, to: () => number = from) {
  editor = editorWith(markdown);
  const { state } = editor;
  editor.view.dispatch(state.tr.setSelection(TextSelection.create(state.doc, from(), to())));
  return editor.state;
}

const replaced = (from: number, to: number) => editor!.state.doc.textBetween(from, to, '|');

const LIST = 'Intro\n\n- one\n- two\n- three\n- four\n- five\n\nOutro';

describe('resolveTovalTarget', () => {
  it('an empty line is replaced whole', () => {
    const state = select('Above\n\n<p></p>\n\nBelow', () => positionOf('Above', 5) + 2);
    const target = resolveTovalTarget(state);
    expect(state.doc.nodeAt(target.from)?.content.size).toBe(0);
    expect(target).toMatchObject({ isSelection: false, isInlineOnly: false, to: target.from + 2 });
  });

  it('a cursor inside a sentence writes inline', () => {
    const state = select('Hello world', () => positionOf('world'));
    expect(resolveTovalTarget(state)).toMatchObject({ from: positionOf('world'), to: positionOf('world'), isInlineOnly: true, isSelection: false });
  });

  it.each([
    ['part of one item', () => positionOf('two', 1), () => positionOf('two', 3), { isInlineOnly: true, isListTarget: false }, 'wo'],
    ['two whole items', () => positionOf('two'), () => positionOf('three', 5), { isListTarget: true, isWholeList: false }, 'two|three'],
    ['the whole list', () => positionOf('one'), () => positionOf('five', 4), { isListTarget: true, isWholeList: true }, 'one|two|three|four|five'],
  ])('in a five-item list, %s', (_, from, to, flags, text) => {
    const state = select(LIST, from, to);
    const target = resolveTovalTarget(state);
    expect(target).toMatchObject({ isSelection: true, ...flags });
    expect(replaced(target.from, target.to)).toBe(text);
  });

  it.each([
    ['part of a paragraph', () => positionOf('middle'), () => positionOf('middle', 6), true, 'middle'],
    ['a whole paragraph', () => positionOf('Some'), () => positionOf('text', 4), false, 'Some middle text'],
    ['across paragraphs', () => positionOf('middle'), () => positionOf('Next', 2), false, 'Some middle text|Next one'],
    ['up to the start of the next block', () => positionOf('Some'), () => positionOf('Next'), false, 'Some middle text'],
  ])('%s', (_, from, to, inline, text) => {
    const state = select('Some middle text\n\nNext one', from, to);
    const target = resolveTovalTarget(state);
    expect(target.isInlineOnly).toBe(inline);
    expect(replaced(target.from, target.to)).toBe(text);
  });

  it('counts the non-empty lines of the selected text', () => {
    const state = select(LIST, () => positionOf('two'), () => positionOf('four', 4));
    expect(resolveTovalTarget(state, () => '- two\n\n- three\n- four').lineCount).toBe(3);
  });
});

describe('collectTovalRingContext', () => {
  const PAGE = ['# Plan', 'a1', 'a2', 'a3', 'a4', '## Goals', 'g1', 'g2', 'g3', 'cursor here', 'g5', 'g6', 'g7', 'g8', 'g9', '## Later', 'l1'].join('\n\n');

  it('with a cursor: the block, three either side, the section beyond them and the outline', () => {
    select(PAGE, () => positionOf('cursor', 3));
    const context = collectTovalRingContext(editor!.state.doc, editor!.state.selection);
    expect(context).toEqual({
      cursorBlockIndex: 9,
      activeBlock: 'cursor here',
      blocksAbove: ['g1', 'g2', 'g3'],
      blocksBelow: ['g5', 'g6', 'g7'],
      sectionHeading: 'Goals',
      sectionBlocks: ['## Goals', 'g8', 'g9'],
      outlineHeadings: ['[[ & Plan ]]', '[[ & Goals ]]', '[[ & Later ]]'],
    });
  });

  it('with a selection: the blocks outside it and no section blocks', () => {
    select(PAGE, () => positionOf('g2'), () => positionOf('g3', 2));
    const context = collectTovalRingContext(editor!.state.doc, editor!.state.selection, () => 'g2\n\ng3');
    expect(context).toMatchObject({
      cursorBlockIndex: 7,
      activeBlock: 'g2\n\ng3',
      blocksAbove: ['a4', '## Goals', 'g1'],
      blocksBelow: ['cursor here', 'g5', 'g6'],
      sectionHeading: 'Goals',
      sectionBlocks: [],
    });
  });

  it('a range outside the document gives the empty context', () => {
    select('Short', () => 1);
    expect(collectTovalRingContext(editor!.state.doc, { from: 999, to: 999 }).cursorBlockIndex).toBe(0);
  });
});
