// Drawing a long list in batches as its end nears the view (Home's cards): a screenful at
// first, then a batch a frame while the end of what is drawn is near the view.

/** How far below the view the end of what is drawn starts the drawing of the next batch. */
export const NEAR_VIEW = '600px';

/** Runs `draw` at the next frame (a zero timeout where there are no frames); answers its cancel. */
export function atNextFrame(draw: () => void): () => void {
  if (typeof requestAnimationFrame === 'function') {
    const frame = requestAnimationFrame(draw);
    return () => cancelAnimationFrame(frame);
  }
  const timer = setTimeout(draw, 0);
  return () => clearTimeout(timer);
}

/**
 * The nearest ancestor that scrolls its content, or null (the window's view). A scrolling box
 * marked `data-scroller` is found without asking for computed styles, which would make the
 * page work out the styles of everything just drawn, in the middle of drawing it.
 */
export function scrollingAncestor(node: Element): HTMLElement | null {
  const marked = node.parentElement?.closest<HTMLElement>('[data-scroller]');
  if (marked) return marked;
  for (let parent = node.parentElement; parent; parent = parent.parentElement) {
    if (/(auto|scroll)/.test(getComputedStyle(parent).overflowY)) return parent;
  }
  return null;
}

/**
 * Tells `near(true)` while `node` is within NEAR_VIEW of the visible part of its scrolling
 * ancestor, `near(false)` when it leaves; always near where the page cannot tell.
 */
export function whileNearView(node: Element, near: (isNear: boolean) => void) {
  if (typeof IntersectionObserver !== 'function') {
    near(true);
    return {};
  }
  // The margin widens the scrolling ancestor's view: against the window's, it would be cut
  // away by the ancestor's own edges.
  const observer = new IntersectionObserver((seen) => near(seen.at(-1)?.isIntersecting ?? false), {
    root: scrollingAncestor(node),
    rootMargin: `${NEAR_VIEW} 0px`,
  });
  observer.observe(node);
  return {
    destroy() {
      observer.disconnect();
    },
  };
}
