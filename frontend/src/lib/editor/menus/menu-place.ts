// Where a trigger menu is drawn: beside the cursor, inside the scroll area and the window.
import type { MenuPlace } from './trigger-menu.svelte';

export interface Box {
  top: number;
  bottom: number;
  left: number;
}

export interface Area {
  top: number;
  left: number;
  width: number;
  height: number;
}

const MENU_HEIGHT = 330;
const GAP = 6;
const clamp = (v: number, lo: number, hi: number) => Math.max(lo, Math.min(hi, v));

/** Below the cursor, or above it when there is not room below and there is above. */
export function listPlace(cursor: Box | null, area: Area, windowHeight: number): MenuPlace {
  if (!cursor) return { top: area.top + 60, left: area.left + 24, above: false };
  const left = clamp(cursor.left, area.left + 16, area.left + Math.max(16, Math.min(500, area.width - 16)));
  const roomBelow = windowHeight - cursor.bottom;
  if (roomBelow < MENU_HEIGHT + GAP && cursor.top > MENU_HEIGHT) return { top: Math.max(8, cursor.top - MENU_HEIGHT), left, above: false };
  return { top: cursor.bottom + GAP, left, above: false };
}

/** The task and event menu: above when there is room enough there, growing upwards. */
export function entityPlace(cursor: Box | null, area: Area, windowHeight: number): MenuPlace {
  if (!cursor) return { top: area.top + 60, left: area.left + 24, above: false };
  const left = clamp(cursor.left, area.left + 16, area.left + Math.max(16, area.width - 340));
  const above = cursor.top >= 180 || cursor.top > windowHeight - cursor.bottom;
  return above ? { top: cursor.top - GAP, left, above: true } : { top: cursor.bottom + GAP, left, above: false };
}
