// Where the Toval prompt box sits: above its target when there is room, else below; to the
// right of the anchor unless that would pass the window's edge; always 16 px inside the window.
export const BOX_WIDTH = 320;
// The room kept for the box; the box itself is often shorter, so above its target it is drawn
// from its bottom edge (top + BOX_HEIGHT), which then sits GAP above the target.
export const BOX_HEIGHT = 180;
const MARGIN = 16;
const GAP = 8;

export interface Anchor {
  left: number;
  top: number;
  bottom: number;
}

export function promptBoxPlace(anchor: Anchor, view: { width: number; height: number }): { left: number; top: number; above: boolean; flipped: boolean } {
  const above = anchor.top >= BOX_HEIGHT + MARGIN;
  const top = above
    ? Math.min(anchor.top - GAP - BOX_HEIGHT, view.height - MARGIN - BOX_HEIGHT)
    : Math.max(anchor.bottom + GAP, MARGIN);
  const flipped = anchor.left + BOX_WIDTH > view.width - MARGIN;
  const left = flipped ? anchor.left - BOX_WIDTH : anchor.left;
  return {
    left: Math.max(MARGIN, Math.min(left, view.width - MARGIN - BOX_WIDTH)),
    top: Math.max(MARGIN, Math.min(top, view.height - MARGIN - BOX_HEIGHT)),
    above,
    flipped,
  };
}
