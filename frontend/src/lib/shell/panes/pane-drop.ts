// Where a dragged tab lands on a pane, and how far a split's separator may go.
import type { SplitPosition } from '$lib/panes/split-tree.svelte';

export type DropZone = 'left' | 'right' | 'top' | 'bottom' | 'center';

const EDGE_SHARE = 0.25;

/** The zone under the pointer at fractions `x`, `y` of the pane (ties go left, right, top, bottom). */
export function dropZoneAt(x: number, y: number): DropZone {
  const edges: [DropZone, number][] = [
    ['left', x],
    ['right', 1 - x],
    ['top', y],
    ['bottom', 1 - y],
  ];
  let best = edges[0];
  for (const edge of edges) if (edge[1] < best[1]) best = edge;
  return best[1] < EDGE_SHARE ? best[0] : 'center';
}

export const DROP_LABELS: Record<DropZone, string> = {
  left: 'Split Left',
  right: 'Split Right',
  top: 'Split Top',
  bottom: 'Split Bottom',
  center: 'Move Tab Here',
};

/** The split a zone asks for; none for the centre (the tab moves into the pane). */
export function splitForZone(zone: DropZone): { direction: 'horizontal' | 'vertical'; position: SplitPosition } | null {
  switch (zone) {
    case 'left':
      return { direction: 'horizontal', position: 'before' };
    case 'right':
      return { direction: 'horizontal', position: 'after' };
    case 'top':
      return { direction: 'vertical', position: 'before' };
    case 'bottom':
      return { direction: 'vertical', position: 'after' };
    default:
      return null;
  }
}

/** The first child's share for a pointer `offset` into a node of `size` pixels. */
export function splitRatio(offset: number, size: number): number {
  if (!(size > 0)) return 0.5;
  return Math.min(0.9, Math.max(0.1, offset / size));
}
