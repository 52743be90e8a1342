// What a drop on the page tree does, on a row or on the tree's empty space: a drag of our own
// rows moves them into the folder, files dragged in from outside become its pages.
import { workspace } from '$lib/workspace';
import { takeOwnDrag } from './tree-drag';

export function clearDraggedRows(): void {
  workspace.tree.activeDragPaths = [];
  workspace.tree.setActiveDragPath(null);
}

/** Drops into `folder`; after a move, `expand` (the folder the rows were dropped on) is opened. */
export async function dropIntoFolder(event: DragEvent, folder: string, expand: string | null): Promise<void> {
  const paths = takeOwnDrag();
  clearDraggedRows();
  if (paths) {
    await workspace.pages.moveMultipleItems(paths, folder);
    if (expand) workspace.tree.setFolderExpanded(expand, true);
  } else if (event.dataTransfer?.files && event.dataTransfer.files.length > 0) {
    await workspace.pages.importExternalFiles(event.dataTransfer.files, folder);
  }
}
