import type { Node as PmNode } from '@tiptap/pm/model';
import type { Transaction } from '@tiptap/pm/state';
import { AddMarkStep, AddNodeMarkStep, AttrStep, RemoveMarkStep, RemoveNodeMarkStep } from '@tiptap/pm/transform';
import { Decoration, DecorationSet } from '@tiptap/pm/view';

/** The ranges of the transaction's document that its steps wrote, in that document's positions. */
export function changedRanges(tr: Transaction): Array<[number, number]> {
  const ranges: Array<[number, number]> = [];
  tr.mapping.maps.forEach((map, i) => {
    const after = tr.mapping.slice(i + 1);
    const step = tr.steps[i];
    // attribute and mark steps write their node or text without moving anything
    if (step instanceof AttrStep || step instanceof AddNodeMarkStep || step instanceof RemoveNodeMarkStep) {
      ranges.push([after.map(step.pos, -1), after.map(step.pos, 1) + 1]);
    }
    if (step instanceof AddMarkStep || step instanceof RemoveMarkStep) ranges.push([after.map(step.from, -1), after.map(step.to, 1)]);
    map.forEach((_oldStart, _oldEnd, newStart, newEnd) => ranges.push([after.map(newStart, -1), after.map(newEnd, 1)]));
  });
  return ranges;
}

/**
 * Each node of type `name` that the transaction wrote or whose content it changed (found
 * once however many steps touched it), with its position in the new document.
 */
export function changedNodesOfType(tr: Transaction, name: string): Array<{ node: PmNode; pos: number }> {
  const found = new Map<number, PmNode>();
  const { doc } = tr;
  for (const [from, to] of changedRanges(tr)) {
    doc.nodesBetween(Math.max(0, from), Math.min(doc.content.size, to), (node, pos) => {
      if (node.type.name !== name) return !node.isTextblock;
      found.set(pos, node);
      return false;
    });
  }
  return [...found].map(([pos, node]) => ({ node, pos }));
}

type Decorate = (node: PmNode, pos: number) => Decoration[];

// Several plugins decorate the nodes of one type: a document is searched for them once.
const nodesOfType = new WeakMap<PmNode, Map<string, ReadonlyArray<readonly [PmNode, number]>>>();

/** The nodes of type `name` in `doc` (not those inside one) with their positions, in order. */
function nodesOf(doc: PmNode, name: string): ReadonlyArray<readonly [PmNode, number]> {
  let byName = nodesOfType.get(doc);
  if (!byName) nodesOfType.set(doc, (byName = new Map()));
  let found = byName.get(name);
  if (!found) {
    const nodes: Array<readonly [PmNode, number]> = [];
    doc.descendants((node, pos) => {
      if (node.type.name === name) nodes.push([node, pos]);
      return node.type.name !== name && !node.isTextblock;
    });
    byName.set(name, (found = nodes));
  }
  return found;
}

/** The decorations `decorate` gives each node of type `name` in `doc`. */
export function decorateAll(doc: PmNode, name: string, decorate: Decorate): DecorationSet {
  const found: Decoration[] = [];
  for (const [node, pos] of nodesOf(doc, name)) found.push(...decorate(node, pos));
  return DecorationSet.create(doc, found);
}

/**
 * Whether the transaction wrote most of its document (a note loaded in place of another):
 * then every node is made again without first looking for the ones it reached.
 */
export function rewritesMost(tr: Transaction): boolean {
  let written = 0;
  for (const [from, to] of changedRanges(tr)) written += Math.max(0, to - from);
  return written * 2 > tr.doc.content.size;
}

/**
 * Past this many nodes reached by one transaction (a note loaded, a large paste), making the
 * set afresh is cheaper than taking out and putting back each node's decorations.
 */
export const MANY_CHANGED = 64;

/**
 * `set` (the decorations `decorate` gave the nodes of type `name`) after the transaction: moved
 * with the changes, and made again for the nodes the changes reached.
 */
export function redecorateChanged(tr: Transaction, set: DecorationSet, name: string, decorate: Decorate): DecorationSet {
  if (!tr.docChanged) return set;
  if (rewritesMost(tr)) return decorateAll(tr.doc, name, decorate);
  const changed = changedNodesOfType(tr, name);
  if (changed.length > MANY_CHANGED) return decorateAll(tr.doc, name, decorate);
  let next = set.map(tr.mapping, tr.doc);
  for (const { node, pos } of changed) {
    next = next.remove(next.find(pos + 1, pos + node.nodeSize - 1)).add(tr.doc, decorate(node, pos));
  }
  return next;
}
