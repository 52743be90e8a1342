import { describe, expect, it } from 'vitest';
import { KEEP_ROWS, MARGIN_ROWS, MOUNTED_ROWS, UNMOUNT_PER_FRAME, entriesWithin, isRowGap, narrowedWindow, nextWindow, rowOffsets, windowSlots } from './row-window';

// Five entries: a page, an open folder of three rows (its own and two), and three pages.
const offsets = rowOffsets([1, 3, 1, 1, 1]);

describe('the rows a level mounts', () => {
  it('places each entry after the rows of those before it', () => {
    expect(offsets).toEqual([0, 1, 4, 5, 6, 7]);
  });

  it.each([
    { top: 0, bottom: 1, range: [0, 1] },
    { top: 0.5, bottom: 1.5, range: [0, 2] },
    { top: 2, bottom: 3, range: [1, 2] }, // inside the open folder
    { top: 3.9, bottom: 4.1, range: [1, 3] },
    { top: -5, bottom: 0.2, range: [0, 1] },
    { top: 6.5, bottom: 20, range: [4, 5] },
    { top: -5, bottom: 0, range: [0, 0] }, // all above the level
    { top: 7, bottom: 9, range: [0, 0] }, // all below it
  ])('rows $top to $bottom take the entries $range', ({ top, bottom, range }) => {
    const { first, last } = entriesWithin(offsets, top, bottom);
    expect([first, last]).toEqual(range);
  });

  it('moves the window only once the view comes near its edge, and then with a margin', () => {
    const pages = rowOffsets(new Array(1000).fill(1));
    const view = (top: number) => [top, top + 30] as const;
    const mounted = nextWindow(pages, { first: 0, last: 30 }, ...view(100))!;
    expect(mounted).toEqual({ first: 100 - MARGIN_ROWS, last: 130 + MARGIN_ROWS });
    // Within the margin, less KEEP_ROWS, nothing moves; past it, the window grows with the view.
    expect(nextWindow(pages, mounted, ...view(100 + MARGIN_ROWS - KEEP_ROWS))).toBeNull();
    expect(nextWindow(pages, mounted, ...view(101 + MARGIN_ROWS - KEEP_ROWS))).toEqual({ first: 80, last: 131 + 2 * MARGIN_ROWS - KEEP_ROWS });
    // The level far from the view mounts nothing; a jump mounts only the rows near the view.
    expect(nextWindow(pages, mounted, -500, -470)).toEqual({ first: 0, last: 0 });
    expect(nextWindow(pages, mounted, 990, 1020)).toEqual({ first: 990 - MARGIN_ROWS, last: 1000 });
  });

  it('scrolled down and back, keeps the view covered, mounts no more than MOUNTED_ROWS, and mounts nothing again on the way back', () => {
    const pages = rowOffsets(new Array(1000).fill(1));
    let mounted = { first: 0, last: 30 };
    let mountedAgain = 0;
    const steps = [...Array.from({ length: 110 }, (_, i) => i * 9), ...Array.from({ length: 110 }, (_, i) => (109 - i) * 9)];
    steps.forEach((top, step) => {
      const next = nextWindow(pages, mounted, top, top + 30);
      if (next && step >= 110) mountedAgain += Math.max(0, mounted.first - next.first);
      mounted = next ?? mounted;
      expect(mounted.first).toBeLessThanOrEqual(Math.max(0, top - KEEP_ROWS));
      expect(mounted.last).toBeGreaterThanOrEqual(Math.min(1000, top + 30 + KEEP_ROWS));
      expect(mounted.last - mounted.first).toBeLessThanOrEqual(MOUNTED_ROWS);
    });
    // Only the rows beyond what stayed mounted at the turn are mounted again.
    expect(mountedAgain).toBeLessThanOrEqual(981 - (MOUNTED_ROWS - 30 - MARGIN_ROWS));
    expect(mountedAgain).toBeGreaterThan(0);
  });

  const U = UNMOUNT_PER_FRAME;
  it.each([
    { mounted: [0, 400], view: 300, narrowed: [U, 400] }, // the farthest rows first
    { mounted: [280 - U - 5, 400], view: 300, narrowed: [280 - 5, 400] },
    { mounted: [280 - 5, 400], view: 300, narrowed: [280, 400 - U + 5] },
    { mounted: [280, 360], view: 300, narrowed: null }, // no wider than the view and its margins
    { mounted: [0, 100], view: 300, narrowed: null }, // not covering the view: nextWindow moves it
    { mounted: [500, 600], view: -100, narrowed: [500 + U, 600] }, // the level out of view lets all go
  ])('resting with $mounted mounted and the view at $view, narrows the window to $narrowed', ({ mounted, view, narrowed }) => {
    const pages = rowOffsets(new Array(1000).fill(1));
    const next = narrowedWindow(pages, { first: mounted[0], last: mounted[1] }, view, view + 40);
    expect(next && [next.first, next.last]).toEqual(narrowed);
  });

  it.each([
    { mounted: [0, 5], kept: [], drawn: '0 1 2 3 4' },
    { mounted: [2, 4], kept: [], drawn: '_4 2 3 _1' },
    { mounted: [3, 4], kept: [0, 4, 4, 9, -1], drawn: '0 _4 3 4' },
    { mounted: [0, 2], kept: [4], drawn: '0 1 _2 4' },
    { mounted: [0, 0], kept: [2], drawn: '_4 2 _2' },
    { mounted: [2, 9], kept: [], drawn: '_4 2 3 4' },
  ])('mounted $mounted and kept $kept, the level draws $drawn (_n: a gap of n rows)', ({ mounted, kept, drawn }) => {
    const slots = windowSlots(offsets, { first: mounted[0], last: mounted[1] }, kept, (index) => ({ index, key: `row:${index}` }));
    expect(slots.map((slot) => (isRowGap(slot) ? `_${slot.rows}` : String(slot.index))).join(' ')).toBe(drawn);
    // Whatever is drawn, the level is as high as all its rows, and no two slots share a key.
    const height = slots.reduce((sum, slot) => sum + (isRowGap(slot) ? slot.rows : offsets[slot.index + 1] - offsets[slot.index]), 0);
    expect(height).toBe(7);
    expect(new Set(slots.map((slot) => slot.key)).size).toBe(slots.length);
  });
});
