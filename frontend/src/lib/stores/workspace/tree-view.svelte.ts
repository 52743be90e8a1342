// Where a new page goes: at the top, in the folder of the selection or of the page on show, or
// in one chosen folder.
import { removeStored, writeStored } from '../storage';
import { WorkspaceState } from './state.svelte';

export type NewPageLocation = 'root' | 'active_folder' | 'specific_folder';
import { isSpecialPath } from '$lib/panes/tab-paths';
import { joinTreePath, parentOf } from '$lib/tree/tree-rules';

export abstract class WorkspaceTreeView extends WorkspaceState {
  // ---- Where new pages go ----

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
    const active = this.panes.splitTree.primaryLeaf ? this.panes.activePagePath(this.panes.splitTree.primaryLeaf.id) : null;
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
}
