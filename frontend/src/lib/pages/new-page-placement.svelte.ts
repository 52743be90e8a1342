// Where a new page goes: at the top, in the folder of the selection or of the page on show, or
// in one chosen folder; and the free name it gets there. The choice is stored at once.
import { readStored, removeStored, writeStored } from '$lib/stores/storage';
import { isSpecialPath } from '$lib/panes/tab-paths';
import type { TreeView } from '$lib/tree/tree-view.svelte';
import { treeFolderPaths } from '$lib/tree/tree-paths';
import { joinTreePath, parentOf } from '$lib/tree/tree-rules';
import type { WorkspaceTree } from '$lib/client/types';

export type NewPageLocation = 'root' | 'active_folder' | 'specific_folder';

type PlacementTree = Pick<
  TreeView,
  'isFolderPath' | 'treeSelectionAnchor' | 'isTreePathSelected' | 'treeSelectedPaths' | 'doesItemExistInTree' | 'getUniqueNameAtLevel'
>;

export class NewPagePlacement {
  newPageLocation = $state<NewPageLocation>('active_folder');
  newPageSpecificFolder = $state('');

  /** `currentPagePath` gives the path shown in the primary pane, whose folder is the active one. */
  constructor(
    private readonly tree: PlacementTree,
    private readonly currentPagePath: () => readonly string[] | null,
  ) {
    const location = readStored('kestry_new_page_location');
    this.newPageLocation =
      location === 'root' || location === 'active_folder' || location === 'specific_folder' ? location : 'active_folder';
    const specificFolder = readStored('kestry_new_page_specific_folder');
    if (specificFolder) this.newPageSpecificFolder = specificFolder;
  }

  setNewPageLocation(value: NewPageLocation): void {
    this.newPageLocation = value;
    try {
      writeStored('kestry_new_page_location', value);
    } catch (error) {
      console.error('Failed to save new page location preference:', error);
    }
  }

  setNewPageSpecificFolder(folder: string): void {
    this.newPageSpecificFolder = folder;
    try {
      if (folder) writeStored('kestry_new_page_specific_folder', folder);
      else removeStored('kestry_new_page_specific_folder');
    } catch (error) {
      console.error('Failed to save new page specific folder preference:', error);
    }
  }

  getNewPageTargetFolder(): string {
    if (this.newPageLocation === 'root') return '';
    if (this.newPageLocation === 'specific_folder') {
      if (this.newPageSpecificFolder && this.tree.isFolderPath(this.newPageSpecificFolder)) return this.newPageSpecificFolder;
      this.setNewPageLocation('active_folder');
      this.setNewPageSpecificFolder('');
      return '';
    }
    const anchor = this.tree.treeSelectionAnchor;
    const selected = anchor && this.tree.isTreePathSelected(anchor) ? anchor : this.tree.treeSelectedPaths[0];
    if (selected && this.tree.doesItemExistInTree(selected)) return this.tree.isFolderPath(selected) ? selected : parentOf(selected);
    const active = this.currentPagePath();
    if (active && active.length >= 2 && !isSpecialPath(active)) {
      const folder = active.slice(0, -1).join('/');
      if (this.tree.isFolderPath(folder)) return folder;
    }
    return '';
  }

  getUniqueNewPagePath(name = 'Untitled'): string {
    const folder = this.getNewPageTargetFolder();
    return joinTreePath(folder, this.tree.getUniqueNameAtLevel(folder, name, false));
  }

  getUniqueNewFolderPath(parent = '', name = 'Untitled Folder'): string {
    const folder = parent.replace(/^\/+|\/+$/g, '');
    return joinTreePath(folder, this.tree.getUniqueNameAtLevel(folder, name, true));
  }

  // ---- Following the tree ----

  /** The chosen folder follows a rename (`map` gives each path's new form). */
  followRename(map: (path: string) => string): void {
    if (this.newPageSpecificFolder && map(this.newPageSpecificFolder) !== this.newPageSpecificFolder) {
      this.setNewPageSpecificFolder(map(this.newPageSpecificFolder));
    }
  }

  /** A chosen folder that is deleted (`under` accepts it) gives way to the active folder. */
  forgetFolderUnder(under: (path: string) => boolean): void {
    if (this.newPageSpecificFolder && under(this.newPageSpecificFolder)) {
      this.setNewPageLocation('active_folder');
      this.setNewPageSpecificFolder('');
    }
  }

  /** A chosen folder missing from a newly read tree gives way to the active folder. */
  checkAgainstTree(entries: WorkspaceTree): void {
    if (
      this.newPageLocation === 'specific_folder' &&
      (!this.newPageSpecificFolder || !treeFolderPaths(entries).includes(this.newPageSpecificFolder))
    ) {
      this.setNewPageLocation('active_folder');
      this.setNewPageSpecificFolder('');
    }
  }
}
