// The sizes a resize handle gives a figure: widths between 120 px and the container, heights
// between 60 and 1400 px.

export type ResizeHandle = 'n' | 's' | 'e' | 'w' | 'ne' | 'nw' | 'se' | 'sw';

export const MIN_WIDTH_PX = 120;
export const MIN_HEIGHT_PX = 60;
export const MAX_HEIGHT_PX = 1400;

export interface ResizeStart {
  width: number;
  height: number;
  containerWidth: number;
}

export interface ResizedBox {
  width: number;
  /** null while the drag leaves the height alone */
  height: number | null;
  percent: number;
}

const clamp = (value: number, low: number, high: number) => Math.max(low, Math.min(high, value));

/** The box after a drag of (dx, dy) on `handle` from `start`. */
export function resizedBox(handle: ResizeHandle, start: ResizeStart, dx: number, dy: number): ResizedBox {
  const container = start.containerWidth > 0 ? start.containerWidth : 800;
  let width = start.width;
  if (handle.includes('e')) width = start.width + dx;
  else if (handle.includes('w')) width = start.width - dx;
  width = clamp(width, Math.min(MIN_WIDTH_PX, container), container);
  let height: number | null = null;
  if (handle.includes('s')) height = start.height + dy;
  else if (handle.includes('n')) height = start.height - dy;
  if (height !== null) height = clamp(height, MIN_HEIGHT_PX, MAX_HEIGHT_PX);
  return { width, height, percent: Math.round((width / container) * 100) };
}

/** The slider's starting value for a stored width: its percentage, or px over the container. */
export function sliderPercent(width: string, containerWidth: number): number {
  const percent = /^(\d+(?:\.\d+)?)%$/.exec(width.trim());
  if (percent) return clamp(Math.round(Number(percent[1])), 15, 100);
  const px = /^(\d+(?:\.\d+)?)px$/.exec(width.trim());
  const value = px ? Number(px[1]) : 800;
  return clamp(Math.round((value / (containerWidth > 0 ? containerWidth : 800)) * 100), 15, 100);
}
