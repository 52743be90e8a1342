// Which words of a page are underlined, worked out a text block at a time. An edit leaves every
// block it did not reach as it was: only the ranges it changed wait to be marked again, and a
// large marking (a note opened, a language switched on) is done a slice of blocks at a time,
// from the top where a note opens, so that typing never waits for the rest.
import type { Node as PmNode } from '@tiptap/pm/model';
import type { Transaction } from '@tiptap/pm/state';
import { Decoration, DecorationSet } from '@tiptap/pm/view';
import { changedRanges } from '../changed-blocks';
import type { LruCache } from '../lru-cache';

export const SPELL_ERROR_CLASS = 'kestry-spell-error';
export const SPELL_ERROR_ATTRIBUTE = 'data-kestry-spell-error';

/** About this much text (in document positions) is marked in one go; the rest waits its turn. */
export const SLICE_SIZE = 4096;

/** What the marking needs of the spell checker. */
export interface SpellingJudge {
  readonly enabled: boolean;
  readonly isReady: boolean;
  init(): Promise<void>;
  isCorrect(word: string): boolean;
  cleanWord(text: string): string;
  onChange(listener: () => void): () => void;
}

export type Range = readonly [number, number];

export interface SpellMarks {
  readonly set: DecorationSet;
  /** ranges of the document not marked since they last changed, in order and apart */
  readonly pending: readonly Range[];
}

interface Marker {
  judge: SpellingJudge;
  verdicts?: LruCache<string, boolean>;
}

// code, math and raw markup are not prose
const UNCHECKED_NODES = new Set(['codeBlock', 'mathBlock', 'mathInline', 'rawHtmlBlock', 'rawHtmlInline']);
// digits belong to the run, so that "teh2" is one word (and, holding a digit, never marked)
const WORD_RUN = /[\p{L}\p{M}\p{Nd}'\u2018\u2019-]+/gu;
const ALL_DIGITS = /^\p{Nd}+$/u;

const wholeDocument = (doc: PmNode): Range[] => [[0, doc.content.size]];

/** Sorted, with overlapping and touching ranges joined, and kept inside the document. */
function mergeRanges(ranges: readonly Range[], size: number): Range[] {
  const sorted = ranges
    .map(([from, to]): Range => [Math.max(0, Math.min(from, to)), Math.min(size, Math.max(from, to))])
    .sort((a, b) => a[0] - b[0]);
  const merged: Array<[number, number]> = [];
  for (const [from, to] of sorted) {
    const last = merged.at(-1);
    if (last && from <= last[1]) last[1] = Math.max(last[1], to);
    else merged.push([from, to]);
  }
  return merged;
}

function isWrong(word: string, { judge, verdicts }: Marker): boolean {
  if ([...word].length < 2 || ALL_DIGITS.test(word)) return false;
  return !(verdicts ? verdicts.through(word, (w) => judge.isCorrect(w)) : judge.isCorrect(word));
}

/** The underlines of one text block's misspelt words, added to `out`. */
function blockMarks(block: PmNode, pos: number, marker: Marker, out: Decoration[]): void {
  block.descendants((node, offset) => {
    if (UNCHECKED_NODES.has(node.type.name)) return false;
    if (!node.isText || !node.text || node.marks.some((mark) => mark.type.name === 'code')) return true;
    for (const run of node.text.matchAll(WORD_RUN)) {
      const word = marker.judge.cleanWord(run[0]);
      if (!isWrong(word, marker)) continue;
      const from = pos + 1 + offset + run.index + Math.max(0, run[0].indexOf(word));
      out.push(Decoration.inline(from, from + word.length, { class: SPELL_ERROR_CLASS, [SPELL_ERROR_ATTRIBUTE]: word }, { word }));
    }
    return false;
  });
}

/**
 * The text blocks (and unchecked nodes, whose old underlines must go) that touch the ranges, in
 * document order, up to about `budget` positions of them. A point range (a deletion) still
 * reaches the block it lies in.
 */
function blocksOf(doc: PmNode, ranges: readonly Range[], budget: number) {
  const blocks: Array<{ node: PmNode; pos: number; checked: boolean }> = [];
  let taken = 0;
  let lastEnd = -1;
  for (const [from, to] of ranges) {
    if (taken >= budget) break;
    doc.nodesBetween(Math.max(0, from - 1), Math.min(doc.content.size, to + 1), (node, pos) => {
      if (taken >= budget) return false;
      const unchecked = UNCHECKED_NODES.has(node.type.name);
      if (!unchecked && !node.isTextblock) return true;
      // reached already through the range before
      if (pos < lastEnd) return false;
      blocks.push({ node, pos, checked: !unchecked });
      lastEnd = pos + node.nodeSize;
      taken += node.nodeSize;
      return false;
    });
  }
  return blocks;
}

/** What of `ranges` lies after `end`. */
const rangesAfter = (ranges: readonly Range[], end: number): Range[] =>
  ranges.filter(([, to]) => to > end).map(([from, to]): Range => [Math.max(from, end), to]);

/**
 * The marks with (up to about `budget` positions of) the pending ranges marked again: each
 * text block reached gets its underlines afresh, and what lies beyond the budget stays pending.
 */
export function markPending(doc: PmNode, marks: SpellMarks, marker: Marker, budget = SLICE_SIZE): SpellMarks {
  if (!marker.judge.enabled || !marker.judge.isReady) return { set: DecorationSet.empty, pending: [] };
  if (marks.pending.length === 0) return marks;
  const blocks = blocksOf(doc, marks.pending, budget);
  let { set } = marks;
  const found: Decoration[] = [];
  for (const { node, pos, checked } of blocks) {
    if (set !== DecorationSet.empty) set = set.remove(set.find(pos + 1, pos + node.nodeSize - 1));
    if (checked) blockMarks(node, pos, marker, found);
  }
  const last = blocks.at(-1);
  const done = !last || blocks.reduce((sum, { node }) => sum + node.nodeSize, 0) < budget;
  return {
    set: set === DecorationSet.empty ? DecorationSet.create(doc, found) : set.add(doc, found),
    pending: done ? [] : rangesAfter(marks.pending, last.pos + last.node.nodeSize),
  };
}

/** The marks of a document marked from the start, as far as `budget` reaches. */
export const freshMarks = (doc: PmNode, marker: Marker, budget = SLICE_SIZE): SpellMarks =>
  markPending(doc, { set: DecorationSet.empty, pending: wholeDocument(doc) }, marker, budget);

/** The underlines of every misspelt word of the document, at once. */
export const spellErrorDecorations = (doc: PmNode, judge: SpellingJudge, verdicts?: LruCache<string, boolean>): DecorationSet =>
  freshMarks(doc, { judge, verdicts }, Infinity).set;

/** The marks moved with the transaction's changes, and the ranges it wrote pending. */
export function marksAfter(tr: Transaction, marks: SpellMarks): SpellMarks {
  if (!tr.docChanged) return marks;
  const moved = marks.pending.map(([from, to]): Range => [tr.mapping.map(from, -1), tr.mapping.map(to, 1)]);
  return { set: marks.set.map(tr.mapping, tr.doc), pending: mergeRanges([...moved, ...changedRanges(tr)], tr.doc.content.size) };
}

/**
 * After the checker changed (words, languages): the underlines of words it now accepts go at
 * once everywhere, and the whole document waits to be marked again.
 */
export function marksRejudged(doc: PmNode, marks: SpellMarks, marker: Marker): SpellMarks {
  if (!marker.judge.enabled || !marker.judge.isReady) return { set: DecorationSet.empty, pending: [] };
  const accepted = marks.set.find(undefined, undefined, (mark) => !isWrong(mark.word, marker));
  return { set: marks.set.remove(accepted), pending: wholeDocument(doc) };
}
