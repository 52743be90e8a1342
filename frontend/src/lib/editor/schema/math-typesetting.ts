import { LruCache } from '../lru-cache';
import { renderLatex } from './render-latex';

/**
 * Typeset formulas by mode and source, parsed once into a template: a note's formulas are
 * typeset once, and every later drawing of the same formula is a copy of that one.
 */
const typeset = new LruCache<string, HTMLTemplateElement>(2000);
const keyOf = (latex: string, display: boolean) => (display ? 'D' : 'I') + latex;

/** true when `latex` can be drawn at once: typeset before, or empty (drawn as a hint). */
export const isTypeset = (latex: string, display: boolean) =>
  !latex.trim() || typeset.get(keyOf(latex, display)) !== undefined;

/** Puts the typeset formula into `target`, typesetting it first when it is new. */
export function drawFormula(target: HTMLElement, latex: string, display: boolean): void {
  const template = typeset.through(keyOf(latex, display), () => {
    const made = target.ownerDocument.createElement('template');
    made.innerHTML = renderLatex(latex, display).html;
    return made;
  });
  target.replaceChildren(template.content.cloneNode(true));
}

/**
 * A note's first formulas (those it opens with on screen) are drawn at once; the others, even
 * when typeset before, are copied in the slices after the document is drawn. The typeset
 * forms of a large note's formulas are nearly half the elements of its drawing.
 */
export const DRAWN_AT_ONCE = 32;
let drawnAtOnce = 0;

/** true while fewer than `DRAWN_AT_ONCE` formulas were drawn at once in the running task. */
export function mayDrawAtOnce(): boolean {
  if (drawnAtOnce === 0) queueMicrotask(() => (drawnAtOnce = 0));
  drawnAtOnce += 1;
  return drawnAtOnce <= DRAWN_AT_ONCE;
}

// Formulas waiting to be typeset, in the order they were drawn (the top of a note first). They
// are typeset in short slices after the document is drawn, so opening a note with many
// formulas does not wait for all of them.
const waiting = new Set<() => void>();
const SLICE_MS = 8;
let scheduled = false;

function typesetWaiting(): void {
  scheduled = false;
  const end = performance.now() + SLICE_MS;
  for (const draw of waiting) {
    waiting.delete(draw);
    draw();
    if (performance.now() >= end) break;
  }
  if (waiting.size > 0) schedule();
}

function schedule(): void {
  if (scheduled) return;
  scheduled = true;
  setTimeout(typesetWaiting, 0);
}

/** Runs `draw` in a later slice; the returned function withdraws it. */
export function typesetLater(draw: () => void): () => void {
  waiting.add(draw);
  schedule();
  return () => waiting.delete(draw);
}
