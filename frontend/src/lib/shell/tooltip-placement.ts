// Where the tooltip label goes beside its target: the requested side when it has room, else
// the first side that does; the label stays 10 px inside the window and its arrow points at
// the target's centre.
import type { TooltipPosition } from '$lib/stores/tooltips.svelte';

export type Side = Exclude<TooltipPosition, 'auto'>;

export interface Box {
  left: number;
  top: number;
  right: number;
  bottom: number;
  width: number;
  height: number;
}

export interface Placement {
  side: Side;
  x: number;
  y: number;
  arrowOffset: number;
}

const MARGIN = 10;
const GAP = 8;
const EDGE_ZONE = 80;

const FALLBACKS: Record<Side, Side[]> = {
  top: ['bottom', 'right', 'left'],
  bottom: ['top', 'right', 'left'],
  left: ['right', 'top', 'bottom'],
  right: ['left', 'top', 'bottom'],
};

const clamp = (value: number, min: number, max: number) => Math.min(Math.max(value, min), Math.max(min, max));

export function placeTooltip(
  target: Box,
  viewport: { width: number; height: number },
  requested: TooltipPosition | undefined,
  label: { width: number; height: number } = { width: 80, height: 28 },
): Placement {
  const { width: w, height: h } = label;
  const room: Record<Side, number> = {
    left: target.left - MARGIN,
    right: viewport.width - target.right - MARGIN,
    top: target.top - MARGIN,
    bottom: viewport.height - target.bottom - MARGIN,
  };
  const fits = (side: Side) => room[side] >= (side === 'top' || side === 'bottom' ? h : w) + GAP;

  let side: Side;
  if (!requested || requested === 'auto') {
    if (target.left < EDGE_ZONE && fits('right')) side = 'right';
    else if (viewport.width - target.right < EDGE_ZONE && fits('left')) side = 'left';
    else if (fits('top')) side = 'top';
    else if (fits('bottom')) side = 'bottom';
    else side = room.right >= room.left ? 'right' : 'left';
  } else {
    side = fits(requested) ? requested : (FALLBACKS[requested].find(fits) ?? requested);
  }

  const centreX = target.left + target.width / 2;
  const centreY = target.top + target.height / 2;
  if (side === 'top' || side === 'bottom') {
    const x = clamp(centreX - w / 2, MARGIN, viewport.width - MARGIN - w);
    const y = side === 'top' ? target.top - GAP - h : target.bottom + GAP;
    const limit = w / 2 - 10;
    return { side, x, y, arrowOffset: clamp(centreX - (x + w / 2), -limit, limit) };
  }
  const y = clamp(centreY - h / 2, MARGIN, viewport.height - MARGIN - h);
  const x = side === 'left' ? target.left - GAP - w : target.right + GAP;
  const limit = h / 2 - 8;
  return { side, x, y, arrowOffset: clamp(centreY - (y + h / 2), -limit, limit) };
}
