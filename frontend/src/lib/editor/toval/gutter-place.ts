// Where Toval's gutter bar runs: beside the content, from just above the first marked block
// to just below the last. The block handle's grip ends 4 px before the text, so the bar keeps
// to that strip and the two never cover each other.
import type { AreaFrame } from '../handle/drop-target';

/** How far the bar reaches past the range at either end. */
const REACH_PX = 2;
const MIN_HEIGHT_PX = 22;
/** The line's centre, left of the content's edge (the grip ends at 4 px). */
export const LINE_CENTRE_PX = 2;

export interface GutterPlace {
  /** relative to the scroll area, scrolling included */
  top: number;
  height: number;
  /** the line's centre */
  left: number;
}

/** The bar beside `blocks` (window coordinates), or null when there is none. */
export function gutterPlace(blocks: ReadonlyArray<{ top: number; bottom: number }>, contentLeft: number, frame: AreaFrame): GutterPlace | null {
  if (blocks.length === 0) return null;
  let first = Infinity;
  let last = -Infinity;
  for (const block of blocks) {
    first = Math.min(first, block.top);
    last = Math.max(last, block.bottom);
  }
  let top = first - REACH_PX;
  let height = last - first + 2 * REACH_PX;
  if (height < MIN_HEIGHT_PX) {
    top -= (MIN_HEIGHT_PX - height) / 2;
    height = MIN_HEIGHT_PX;
  }
  return {
    top: top - frame.top + frame.scrollTop,
    height,
    left: contentLeft - LINE_CENTRE_PX - frame.left + frame.scrollLeft,
  };
}
