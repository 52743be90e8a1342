// How the sidebar sees the page tree: what is shown and in which order, which rows are
// selected, which folders are open, the rename in progress, hidden pages, names that are
// taken and where a new page goes.
import type { WorkspaceTree } from '$lib/client/types';
import { removeStored, writeStored, writeStoredJson } from '../storage';
import { WorkspaceDialogs } from './dialogs.svelte';
import type { NewPageLocation } from './state.svelte';
import { BLANK_PREFIX, isSpecialPath } from '$lib/panes/tab-paths';
import { treeFolderPaths } from '$lib/tree/tree-paths';
import {
  doesItemExistAtLevel,
  doesItemExistInTree,
  filterTreeItems,
  findFirstNotePath,
  flattenVisible,
  getUniqueNameAtLevel,
  isFolderPath,
  joinTreePath,
  lastSegment,
  parentOf,
  sortTreeItems,
  withoutMd,
} from '$lib/tree/tree-rules';

export const collisionText = (name: string) => `"${name}" already exists at this level`;

export abstract class WorkspaceTreeView extends WorkspaceDialogs {
  // ---- What is shown ----

  filterTreeItems(items: WorkspaceTree, prefix = ''): WorkspaceTree {
    return filterTreeItems(items, prefix, {
      showHiddenFiles: this.showHiddenFiles,
      hiddenPages: this.hiddenPages,
      matching: this.activeTagFilter ? this.matchingTagPagePaths : null,
    });
  }

  sortTreeItems(items: WorkspaceTree): WorkspaceTree {
    return sortTreeItems(items);
  }

  /** The tree as the sidebar draws it, before folders are opened. */
  visibleTree(items: WorkspaceTree = this.tree, prefix = ''): WorkspaceTree {
    const filtered = this.activeTagFilter || !this.showHiddenFiles ? this.filterTreeItems(items, prefix) : items;
    return this.isSorted ? this.sortTreeItems(filtered) : filtered;
  }

  getVisibleTreePaths(): string[] {
    return flattenVisible(this.visibleTree(), this.expandedFolders);
  }

  // ---- Selection ----

  isTreePathSelected(path: string): boolean {
    return this.treeSelectedPaths.includes(path);
  }

  clearTreeSelection(): void {
    this.treeSelectedPaths = [];
    this.treeSelectionAnchor = null;
    this.lastSelectedFolder = null;
  }

  setTreeSelection(path: string): void {
    this.treeSelectedPaths = [path];
    this.treeSelectionAnchor = path;
    const folder = this.isFolderPath(path) ? path : parentOf(path);
    this.lastSelectedFolder = folder || null;
  }

  toggleTreePathSelection(path: string): void {
    if (this.isTreePathSelected(path)) {
      this.treeSelectedPaths = this.treeSelectedPaths.filter((p) => p !== path);
      if (this.treeSelectionAnchor === path) this.treeSelectionAnchor = this.treeSelectedPaths.at(-1) ?? null;
    } else {
      this.treeSelectedPaths = [...this.treeSelectedPaths, path];
      this.treeSelectionAnchor = path;
    }
  }

  selectTreeRange(path: string, additive = false): void {
    const visible = this.getVisibleTreePaths();
    const from = visible.indexOf(this.treeSelectionAnchor ?? path);
    const to = visible.indexOf(path);
    if (from < 0 || to < 0) {
      if (additive) this.toggleTreePathSelection(path);
      else this.setTreeSelection(path);
      return;
    }
    const range = visible.slice(Math.min(from, to), Math.max(from, to) + 1);
    this.treeSelectedPaths = additive ? [...new Set([...this.treeSelectedPaths, ...range])] : range;
    if (!this.treeSelectionAnchor) this.treeSelectionAnchor = path;
  }

  selectAllVisibleTreeItems(): void {
    this.treeSelectedPaths = this.getVisibleTreePaths();
  }

  // ---- Hidden pages ----

  toggleHiddenPage(path: string): void {
    this.hiddenPages = this.hiddenPages.includes(path)
      ? this.hiddenPages.filter((p) => p !== path)
      : [...this.hiddenPages, path];
    writeStoredJson('kestry_hidden_pages', this.hiddenPages);
  }

  toggleHiddenForSelected(): void {
    const selected = this.treeSelectedPaths;
    if (selected.length === 0) return;
    const allHidden = selected.every((p) => this.hiddenPages.includes(p));
    this.hiddenPages = allHidden
      ? this.hiddenPages.filter((p) => !selected.includes(p))
      : [...new Set([...this.hiddenPages, ...selected])];
    writeStoredJson('kestry_hidden_pages', this.hiddenPages);
  }

  // ---- Rename in the tree ----

  startTreeRename(path: string, value: string): void {
    this.treeRenamingPath = path;
    this.treeRenameValue = value;
    this.treeRenameError = null;
  }

  cancelTreeRename(): void {
    this.treeRenamingPath = null;
    this.treeRenameValue = '';
    this.treeRenameError = null;
  }

  updateTreeRenameValue(value: string, isFolder: boolean): void {
    this.treeRenameValue = value;
    this.treeRenameError = this.treeRenamingPath ? this.checkTreeRenameCollision(value, this.treeRenamingPath, isFolder) : null;
  }

  checkTreeRenameCollision(value: string, path: string, isFolder: boolean): string | null {
    let name = value.trim();
    if (!isFolder) name = withoutMd(name);
    name = name.replace(/[/\\]/g, '');
    if (!name) return null;
    const current = withoutMd(lastSegment(path));
    if (name.toLowerCase() === current.toLowerCase()) return null;
    return this.doesItemExistAtLevel(parentOf(path), name) ? collisionText(name) : null;
  }

  setActiveDragPath(path: string | null): void {
    this.activeDragPath = path;
  }

  // ---- Folders ----

  isFolderExpanded(path: string): boolean {
    return this.expandedFolders[path] === true;
  }

  setFolderExpanded(path: string, value: boolean): void {
    if (this.isFolderExpanded(path) === value) return;
    this.expandedFolders = { ...this.expandedFolders, [path]: value };
    this.saveExpandedFolders();
  }

  toggleFolder(path: string): void {
    this.lastSelectedFolder = path;
    this.setFolderExpanded(path, !this.isFolderExpanded(path));
  }

  expandAncestors(path: string | readonly string[]): void {
    const segments = typeof path === 'string' ? path.split('/') : [...path];
    if (segments.length === 0 || (segments[0] ?? '').startsWith(BLANK_PREFIX)) return;
    const next = { ...this.expandedFolders };
    let changed = false;
    for (let i = 1; i < segments.length; i += 1) {
      const folder = segments.slice(0, i).join('/');
      if (!next[folder]) {
        next[folder] = true;
        changed = true;
      }
    }
    if (!changed) return;
    this.expandedFolders = next;
    this.saveExpandedFolders();
  }

  collapseAllFolders(): void {
    this.expandedFolders = Object.fromEntries(this.getAllFolderPaths(this.tree).map((p) => [p, false]));
    this.saveExpandedFolders();
  }

  expandAllFolders(): void {
    this.expandedFolders = Object.fromEntries(this.getAllFolderPaths(this.tree).map((p) => [p, true]));
    this.saveExpandedFolders();
  }

  toggleAllFolders(): void {
    if (this.areAnyFoldersExpanded) this.collapseAllFolders();
    else this.expandAllFolders();
  }

  saveExpandedFolders(): void {
    if (this.startupBehavior === 'home') return;
    try {
      writeStoredJson('kestry_expanded_folders', this.expandedFolders);
    } catch (error) {
      console.error('Failed to save expanded folders state:', error);
    }
  }

  getAllFolderPaths(tree: WorkspaceTree = this.tree): string[] {
    return treeFolderPaths(tree);
  }

  // ---- Names ----

  doesItemExistInTree(path: string | readonly string[]): boolean {
    return doesItemExistInTree(this.tree, path);
  }

  doesItemExistAtLevel(folder: string, name: string): boolean {
    return doesItemExistAtLevel(this.tree, folder, name);
  }

  isItemNameAvailable(folder: string, name: string): boolean {
    return !this.doesItemExistAtLevel(folder, name);
  }

  getUniqueNameAtLevel(folder: string, name: string, _isFolder = false): string {
    return getUniqueNameAtLevel(this.tree, folder, name);
  }

  isFolderPath(path: string): boolean {
    return isFolderPath(this.tree, path);
  }

  findFirstNotePath(tree: WorkspaceTree = this.tree): string[] | null {
    return findFirstNotePath(tree);
  }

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
      if (this.newPageSpecificFolder && this.isFolderPath(this.newPageSpecificFolder)) return this.newPageSpecificFolder;
      this.setNewPageLocation('active_folder');
      this.setNewPageSpecificFolder('');
      return '';
    }
    const anchor = this.treeSelectionAnchor;
    const selected = anchor && this.isTreePathSelected(anchor) ? anchor : this.treeSelectedPaths[0];
    if (selected && this.doesItemExistInTree(selected)) return this.isFolderPath(selected) ? selected : parentOf(selected);
    const active = this.splitTree.primaryLeaf ? this.activePagePath(this.splitTree.primaryLeaf.id) : null;
    if (active && active.length >= 2 && !isSpecialPath(active)) {
      const folder = active.slice(0, -1).join('/');
      if (this.isFolderPath(folder)) return folder;
    }
    return '';
  }

  getUniqueNewPagePath(name = 'Untitled'): string {
    const folder = this.getNewPageTargetFolder();
    return joinTreePath(folder, this.getUniqueNameAtLevel(folder, name, false));
  }

  getUniqueNewFolderPath(parent = '', name = 'Untitled Folder'): string {
    const folder = parent.replace(/^\/+|\/+$/g, '');
    return joinTreePath(folder, this.getUniqueNameAtLevel(folder, name, true));
  }

  /** The path shown by a pane's active tab (its first tab when none is active). */
  protected activePagePath(paneId: string): string[] | null {
    const leaf = this.splitTree.leaf(paneId);
    if (!leaf) return null;
    const tab = leaf.tabs.find((t) => t.id === leaf.activeTabId) ?? leaf.tabs[0];
    return tab ? [...tab.path] : null;
  }
}
