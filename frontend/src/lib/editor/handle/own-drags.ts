// Whether the drag now under way began in this page. The editor's own drag types
// ("kestry/block-html", "kestry/block-id", "kestry/editor-node-pos") are trusted only then: a drag
// from another program can carry any type it likes, and takes the editor's usual parsing.
let ownDrag = false;
let watching = false;

/** Starts watching this document's drags (once; later calls do nothing). */
export function watchOwnDrags(target: Document = document): void {
  if (watching) return;
  watching = true;
  target.addEventListener('dragstart', () => (ownDrag = true), true);
  // a drop ends the drag even when its source was removed and sends no dragend
  for (const end of ['dragend', 'drop'] as const) target.addEventListener(end, () => setTimeout(() => (ownDrag = false)), true);
}

export const isOwnDrag = (): boolean => ownDrag;

export const OWN_DRAG_TYPES = ['kestry/editor-node-pos', 'kestry/block-html', 'kestry/block-id'] as const;
