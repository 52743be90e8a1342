// The page tree as the sidebar sees it: the tree the native side reported, what of it is shown
// and in which order, which rows are selected, which folders are open, the rename in progress,
// hidden pages and which names are taken. Open folders and hidden pages are stored at once.
import type { WorkspaceTree } from '$lib/client/types';
import { isPlainObject, isStringList, readStoredJson, writeStoredJson } from '$lib/stores/storage';
import { BLANK_PREFIX, joinPath } from '$lib/panes/tab-paths';
import { treeFolderPaths } from './tree-paths';
import {
  collisionText,
  doesItemExistAtLevel,
  doesItemExistInTree,
  filterTreeItems,
  findFirstNotePath,
  flattenVisible,
  getUniqueNameAtLevel,
  isFolderPath,
  lastSegment,
  parentOf,
  sortTreeItems,
  withoutMd,
} from './tree-rules';

export interface TreeViewDeps {
  /** While a tag filter is on: the page paths it matches; else null. */
  tagMatches(): ReadonlySet<string> | null;
  /** False while start-up always goes home: open folders are then not kept either. */
  keepsOpenFolders(): boolean;
}

export class TreeView {
  // Replaced whole, never changed in place: neither the tree nor the lists read for every row
  // of it are made deeply reactive.
  entries = $state.raw<WorkspaceTree>([]);
  expandedFolders = $state.raw<Record<string, boolean>>({});
  isSorted = $state(false);
  showHiddenFiles = $state(false);
  hiddenPages = $state.raw<string[]>([]);
  lastSelectedFolder = $state<string | null>(null);
  newlyCreatedPath = $state<string | null>(null);
  treeRenamingPath = $state<string | null>(null);
  treeRenameValue = $state('');
  treeRenameError = $state<string | null>(null);
  activeDragPath = $state<string | null>(null);
  activeDragPaths = $state<string[]>([]);
  treeSelectedPaths = $state.raw<string[]>([]);
  treeSelectionAnchor = $state<string | null>(null);
  searchQuery = $state('');

  // Walked once per tree, not again each time a folder opens or closes.
  readonly #folderPaths = $derived(treeFolderPaths(this.entries));
  readonly #folderPathSet = $derived(new Set(this.#folderPaths));
  readonly areAnyFoldersExpanded = $derived(
    Object.entries(this.expandedFolders).some(([path, open]) => open && this.#folderPathSet.has(path)),
  );

  constructor(private readonly deps: TreeViewDeps) {
    const hidden = readStoredJson('kestry_hidden_pages');
    if (isStringList(hidden)) this.hiddenPages = hidden;
    const expanded = readStoredJson('kestry_expanded_folders');
    if (isPlainObject(expanded)) this.expandedFolders = expanded as Record<string, boolean>;
  }

  // ---- What is shown ----

  filterTreeItems(items: WorkspaceTree, prefix = ''): WorkspaceTree {
    return filterTreeItems(items, prefix, {
      showHiddenFiles: this.showHiddenFiles,
      hiddenPages: this.hiddenPages,
      matching: this.deps.tagMatches(),
    });
  }

  sortTreeItems(items: WorkspaceTree): WorkspaceTree {
    return sortTreeItems(items);
  }

  /** The tree as the sidebar draws it, before folders are opened. */
  visibleTree(items: WorkspaceTree = this.entries, prefix = ''): WorkspaceTree {
    const filtered = this.deps.tagMatches() !== null || !this.showHiddenFiles ? this.filterTreeItems(items, prefix) : items;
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
    this.expandedFolders = Object.fromEntries(this.getAllFolderPaths(this.entries).map((p) => [p, false]));
    this.saveExpandedFolders();
  }

  expandAllFolders(): void {
    this.expandedFolders = Object.fromEntries(this.getAllFolderPaths(this.entries).map((p) => [p, true]));
    this.saveExpandedFolders();
  }

  toggleAllFolders(): void {
    if (this.areAnyFoldersExpanded) this.collapseAllFolders();
    else this.expandAllFolders();
  }

  saveExpandedFolders(): void {
    if (!this.deps.keepsOpenFolders()) return;
    try {
      writeStoredJson('kestry_expanded_folders', this.expandedFolders);
    } catch (error) {
      console.error('Failed to save expanded folders state:', error);
    }
  }

  getAllFolderPaths(tree: WorkspaceTree = this.entries): string[] {
    return tree === this.entries ? [...this.#folderPaths] : treeFolderPaths(tree);
  }

  // ---- Names ----

  doesItemExistInTree(path: string | readonly string[]): boolean {
    return doesItemExistInTree(this.entries, path);
  }

  doesItemExistAtLevel(folder: string, name: string): boolean {
    return doesItemExistAtLevel(this.entries, folder, name);
  }

  isItemNameAvailable(folder: string, name: string): boolean {
    return !this.doesItemExistAtLevel(folder, name);
  }

  getUniqueNameAtLevel(folder: string, name: string, _isFolder = false): string {
    return getUniqueNameAtLevel(this.entries, folder, name);
  }

  isFolderPath(path: string): boolean {
    return isFolderPath(this.entries, path);
  }

  findFirstNotePath(tree: WorkspaceTree = this.entries): string[] | null {
    return findFirstNotePath(tree);
  }

  // ---- Following the panes ----

  /** A page opened in a pane: its folder is the last one chosen, opened, and the page selected. */
  revealOpenedPage(segments: readonly string[]): void {
    this.lastSelectedFolder = segments.length > 1 ? segments.slice(0, -1).join('/') : null;
    this.expandAncestors(segments);
    const id = joinPath(segments);
    if (!this.isTreePathSelected(id)) this.setTreeSelection(id);
  }

  /** The open folders of a restored session (read from storage, so not written again). */
  showExpandedFolders(folders: Record<string, boolean>): void {
    this.expandedFolders = folders;
  }

  // ---- Following renames and deletes ----

  /** Open folders, hidden pages and the selection follow a rename (`map` gives each path's new form). */
  followRename(map: (path: string) => string, storeHidden: boolean): void {
    const hidden = this.hiddenPages.map(map);
    if (hidden.some((p, i) => p !== this.hiddenPages[i])) {
      this.hiddenPages = hidden;
      if (storeHidden) writeStoredJson('kestry_hidden_pages', hidden);
    }
    this.expandedFolders = Object.fromEntries(Object.entries(this.expandedFolders).map(([p, open]) => [map(p), open]));
    this.saveExpandedFolders();
    if (this.lastSelectedFolder) this.lastSelectedFolder = map(this.lastSelectedFolder);
    this.treeSelectedPaths = this.treeSelectedPaths.map(map);
    if (this.treeSelectionAnchor) this.treeSelectionAnchor = map(this.treeSelectionAnchor);
  }

  /** Forgets deleted paths (those `under` accepts) in open folders, the rename and the selection. */
  forgetPathsUnder(under: (path: string) => boolean): void {
    const expanded = Object.entries(this.expandedFolders).filter(([p]) => !under(p));
    if (expanded.length !== Object.keys(this.expandedFolders).length) {
      this.expandedFolders = Object.fromEntries(expanded);
      this.saveExpandedFolders();
    }
    if (this.lastSelectedFolder && under(this.lastSelectedFolder)) this.lastSelectedFolder = null;
    if (this.treeRenamingPath && under(this.treeRenamingPath)) this.cancelTreeRename();
    this.treeSelectedPaths = this.treeSelectedPaths.filter((p) => !under(p));
    if (this.treeSelectionAnchor && under(this.treeSelectionAnchor)) this.treeSelectionAnchor = null;
  }

  /** The moved items become the selection. */
  selectMoved(paths: string[]): void {
    if (paths.length === 0) return;
    this.treeSelectedPaths = paths;
    this.treeSelectionAnchor = paths[0];
  }

  /** The workspace is gone: its tree, selection and open folders with it. */
  forgetWorkspace(): void {
    this.entries = [];
    this.treeSelectedPaths = [];
    this.treeSelectionAnchor = null;
    this.expandedFolders = {};
  }

  /** Every page was purged: no page is hidden and no folder open any more. */
  forgetPurgedPages(): void {
    this.hiddenPages = [];
    this.expandedFolders = {};
  }
}
