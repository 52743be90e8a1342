// Dragging rows of the page tree. A move is accepted only for a drag that one of our own rows
// began in this page: another application can put any paths on a drag, and those must never
// move pages. Files dropped from outside are imported instead.
import { isAtOrUnder } from '$lib/panes/tab-paths';
import { parentOf } from '$lib/tree/tree-rules';

export type DropPosition = 'above' | 'inside' | 'below';

export const AUTO_EXPAND_MS = 600;

/** Where a drop at `fraction` of a row's height goes: folders take the middle half. */
export function dropPosition(isFolder: boolean, fraction: number): DropPosition {
  if (isFolder) return fraction < 0.25 ? 'above' : fraction > 0.75 ? 'below' : 'inside';
  return fraction < 0.5 ? 'above' : 'below';
}

/** A row that is dragged itself, or lies inside a dragged folder, takes no drop. */
export const isDraggedRow = (path: string, dragged: readonly string[]) => dragged.some((d) => isAtOrUnder(path, d));

/** The folder a drop lands in: the row itself "inside" a folder, else the row's folder. */
export const dropFolder = (rowPath: string, position: DropPosition, isFolder: boolean) =>
  isFolder && position === 'inside' ? rowPath : parentOf(rowPath);

let ownDrag: string[] | null = null;

export function beginOwnDrag(paths: readonly string[]): void {
  ownDrag = [...paths];
}

/** The paths of our own drag, which a drop uses up; null for a drag from anywhere else. */
export function takeOwnDrag(): string[] | null {
  const paths = ownDrag;
  ownDrag = null;
  return paths && paths.length > 0 ? paths : null;
}

export function endOwnDrag(): void {
  ownDrag = null;
}

export const isOwnDragActive = () => ownDrag !== null;

/** The drag data our rows write; other programs read the plain text. */
export function writeDragData(data: DataTransfer, paths: readonly string[], origin: string): void {
  data.setData('kestry/dragged-paths', JSON.stringify(paths));
  data.setData('kestry/dragged-path', origin);
  data.setData('text/plain', paths.join('\n'));
  data.effectAllowed = 'copyMove';
}
