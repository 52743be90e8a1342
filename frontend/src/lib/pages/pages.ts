// Creating, renaming, moving, deleting and importing pages and folders, reading the tree again
// after each, and finding pages from the names links give. A command that fails changes nothing
// here: its error reaches the caller, which shows it, and the user can try again.
import { errorText } from '$lib/client/bridge';
import { kestryAPI } from '$lib/client/kestry-api';
import { dialogs } from '$lib/stores/dialog-queue.svelte';
import { removeStored } from '$lib/stores/storage';
import type { Favorites } from '$lib/favorites/favorites.svelte';
import type { Notes } from '$lib/notes/notes.svelte';
import type { Panes } from '$lib/panes/panes.svelte';
import { isAtOrUnder } from '$lib/panes/tab-paths';
import type { PlannerCaches } from '$lib/planner/planner-caches.svelte';
import type { Recents } from '$lib/recents/recents.svelte';
import type { TreeView } from '$lib/tree/tree-view.svelte';
import { joinTreePath, lastSegment, parentOf, renamedPath, topMostPaths, withoutMd } from '$lib/tree/tree-rules';
import { normalizeWorkspacePath } from '$lib/workspace/paths';
import type { WorkspaceSession } from '$lib/workspace/session.svelte';
import { importableFile, importedPageName, refusedFilesMessage, type DroppedFile } from './imported-files';
import type { NewPagePlacement } from './new-page-placement.svelte';
import { resolveNotePath, resolvePageId, type KnownPages } from './page-lookup';

const takenText = (name: string) => `An item named "${name}" already exists in this directory.`;

const PURGED_KEYS = [
  'kestry_favorites',
  'kestry_hidden_pages',
  'kestry_last_tabs',
  'kestry_last_active_path',
  'kestry_recents',
  'kestry_page_stats',
  'kestry_last_closed_timestamp',
  'kestry_calendar_events',
  'kestry_schedule_tasks',
  'kestry_global_task_lists',
  'kestry_global_active_list_id',
  'kestry_right_sidebar_widgets',
  'kestry_productivity_groups',
  'kestry_expanded_folders',
];

export interface PagesServices {
  session: Pick<WorkspaceSession, 'workspacePath'>;
  tree: TreeView;
  notes: Notes;
  panes: Panes;
  recents: Recents;
  favorites: Favorites;
  newPages: NewPagePlacement;
  planner: Pick<PlannerCaches, 'scopeTree'>;
}

export class Pages {
  private readonly session: PagesServices['session'];
  private readonly tree: TreeView;
  private readonly notes: Notes;
  private readonly panes: Panes;
  private readonly recents: Recents;
  private readonly favorites: Favorites;
  private readonly newPages: NewPagePlacement;
  private readonly planner: PagesServices['planner'];

  constructor(services: PagesServices) {
    this.session = services.session;
    this.tree = services.tree;
    this.notes = services.notes;
    this.panes = services.panes;
    this.recents = services.recents;
    this.favorites = services.favorites;
    this.newPages = services.newPages;
    this.planner = services.planner;
  }

  /** Reads the tree again; favourites and the new-page folder are checked against it. */
  async refreshTree(): Promise<void> {
    this.tree.entries = await kestryAPI.getWorkspaceTree();
    if (this.tree.entries.length > 0) this.favorites.validateFavoritesAgainstTree();
    this.newPages.checkAgainstTree(this.tree.entries);
  }

  /** `open` false leaves opening the new page to the caller (a followed link opens it in a new tab). */
  async createFile(path: string, isFolder: boolean, content?: string, startRename = isFolder, open = true): Promise<string> {
    const target = isFolder ? path : withoutMd(path);
    const name = lastSegment(target);
    if (this.tree.doesItemExistAtLevel(parentOf(target), name)) throw takenText(name);
    await kestryAPI.createNote(target, isFolder);
    await this.refreshTree();
    this.tree.expandAncestors(target);
    if (isFolder) {
      this.tree.setFolderExpanded(target, true);
      if (startRename) this.tree.startTreeRename(target, name);
      return target;
    }
    this.tree.newlyCreatedPath = target;
    this.recents.recordPageCreation(target);
    if (content !== undefined) await this.notes.writeCreatedContent(target, content);
    if (open) this.panes.openPath(target.split('/'));
    return target;
  }

  async createNoteQuick(): Promise<string> {
    const folder = this.newPages.getNewPageTargetFolder();
    if (folder) this.tree.setFolderExpanded(folder, true);
    return this.createFile(this.newPages.getUniqueNewPagePath('Untitled'), false);
  }

  async createFolderQuick(parent?: string): Promise<string> {
    const folder = (parent ?? this.newPages.getNewPageTargetFolder()).replace(/^\/+|\/+$/g, '');
    const path = this.newPages.getUniqueNewFolderPath(folder, 'Untitled Folder');
    if (folder) this.tree.setFolderExpanded(folder, true);
    return this.createFile(path, true);
  }

  /** Deletes a page or a folder with everything under it; rejects (changing nothing) when that fails. */
  async deleteFile(path: string): Promise<void> {
    const id = withoutMd(path);
    // Hold back the pending writes under the path while the delete runs, so that none of them
    // recreates a page; when the delete fails they go ahead as before.
    const held = this.notes.holdSavesUnder(id);
    try {
      await kestryAPI.deleteNote(id);
    } catch (error) {
      this.notes.resumeSaves(held);
      throw errorText(error);
    }
    this.notes.dropSavesUnder(id);
    this.notes.clearTemporaryTitle(id);
    await this.refreshTree();
    this.recents.recordPageDeletion(id);

    const under = (p: string) => isAtOrUnder(withoutMd(p), id);
    this.tree.forgetPathsUnder(under);
    this.panes.splitTree.removePath(id);
    this.panes.persistCurrentState();
    this.favorites.dropUnder(under);
    this.newPages.forgetFolderUnder(under);
    this.notes.forgetDocumentsUnder(under);
  }

  async renameFile(oldPath: string, newPath: string): Promise<void> {
    const from = withoutMd(oldPath);
    const to = withoutMd(newPath);
    if (from === to) return;
    const name = lastSegment(to);
    const sameFolder = parentOf(from) === parentOf(to);
    const caseOnly = sameFolder && lastSegment(from).toLowerCase() === name.toLowerCase();
    if (!caseOnly && this.tree.doesItemExistAtLevel(parentOf(to), name)) throw takenText(name);

    if (this.tree.treeRenamingPath && withoutMd(this.tree.treeRenamingPath) === from) this.tree.cancelTreeRename();
    // The old page's last edit is written under its old name first; if that fails, so does the rename.
    for (const id of new Set([from, oldPath])) {
      if (!(await this.notes.flushDocumentSave(id))) throw this.notes.saveErrors[id] ?? 'Failed to save the page before renaming it';
      this.notes.clearTemporaryTitle(id);
    }
    await kestryAPI.renameNote(from, to);
    // Paths follow before the new tree is read: checked against it first, favourites of the
    // renamed pages would be dropped as missing.
    this.followRename(from, to, true);
    await this.refreshTree();
    this.recents.recordPageRename(from, to);
  }

  async moveItem(path: string, folder: string): Promise<string | undefined> {
    const item = withoutMd(path);
    if (folder === item || isAtOrUnder(folder, item) || parentOf(item) === folder) return undefined;
    const isFolder = this.tree.isFolderPath(item);
    const name = this.tree.getUniqueNameAtLevel(folder, lastSegment(item), isFolder);
    const target = joinTreePath(folder, name);
    await this.renameFile(item, target);
    return target;
  }

  async moveMultipleItems(paths: string[], folder: string): Promise<string[]> {
    const moved: string[] = [];
    for (const path of topMostPaths(paths)) {
      const item = withoutMd(path);
      if (parentOf(item) === folder || isAtOrUnder(folder, item)) continue;
      try {
        const target = await this.moveItem(item, folder);
        if (target) moved.push(target);
      } catch (error) {
        console.error(`Failed to move item ${path} to ${folder}:`, error);
      }
    }
    this.tree.selectMoved(moved);
    return moved;
  }

  /** Deletes the selected items; resolves to the ones that could not be deleted, with why. */
  async deleteSelectedTreeItems(): Promise<Array<{ path: string; error: string }>> {
    const failed: Array<{ path: string; error: string }> = [];
    for (const path of topMostPaths(this.tree.treeSelectedPaths)) {
      try {
        await this.deleteFile(path);
      } catch (error) {
        console.error(`Failed to delete item ${path}:`, error);
        failed.push({ path, error: errorText(error) });
      }
    }
    this.tree.clearTreeSelection();
    return failed;
  }

  /**
   * Files dropped from outside become pages of the folder. Only Markdown and text files up to
   * 5 MiB are read; the others are named in one message and left alone.
   */
  async importExternalFiles(files: Iterable<DroppedFile> | ArrayLike<DroppedFile>, folder: string): Promise<string[]> {
    const created: string[] = [];
    const refused: DroppedFile[] = [];
    for (const file of Array.from(files as ArrayLike<DroppedFile>)) {
      if (!importableFile(file)) {
        refused.push(file);
        continue;
      }
      try {
        const text = await file.text();
        const name = this.tree.getUniqueNameAtLevel(folder, importedPageName(file.name), false);
        created.push(await this.createFile(joinTreePath(folder, name), false, text));
      } catch (error) {
        console.error(`Error importing external file ${file.name}:`, error);
      }
    }
    if (refused.length > 0) void dialogs.alert(refusedFilesMessage(refused));
    return created;
  }

  // ---- Renames from here and from other devices ----

  /**
   * Every stored path follows a rename (both without ".md"): tabs and histories, favourites,
   * hidden pages, open documents, folders, the new-page folder, the selection and pending edits.
   */
  private followRename(oldId: string, newId: string, storeHidden: boolean): void {
    const map = (path: string) => renamedPath(path, oldId, newId);
    this.panes.splitTree.updateTabPaths(map);

    this.favorites.followRename(map);
    this.tree.followRename(map, storeHidden);
    this.notes.followRename(map);

    this.newPages.followRename(map);
    this.panes.persistCurrentState();
  }

  applyRemotePathRename(oldId: string, newId: string): void {
    const from = withoutMd(oldId ?? '');
    const to = withoutMd(newId ?? '');
    if (!from || !to || from === to) return;
    this.followRename(from, to, false);
  }

  // ---- Looking pages up ----

  resolvePageId(id: string | null | undefined): string {
    return resolvePageId(id, this.knownPages());
  }

  resolveNotePath(id: string | null | undefined): string[] | null {
    return resolveNotePath(id, this.knownPages());
  }

  private knownPages(): KnownPages {
    return {
      renames: this.recents.pageRenameMap,
      scopeTree: this.planner.scopeTree,
      tree: this.tree.entries,
      documents: this.notes.documents,
    };
  }

  // ---- Purging ----

  async purgeDatabasePages(): Promise<{ success: boolean; message?: string }> {
    const result = await kestryAPI.resetDatabase();
    const key = normalizeWorkspacePath(this.session.workspacePath);
    this.recents.saveRecents([]);
    this.tree.forgetPurgedPages();
    this.panes.splitTree.reset();
    this.notes.forgetDocuments();
    for (const stored of PURGED_KEYS) removeStored(stored);
    await this.favorites.forgetWorkspace(key);
    await this.refreshTree();
    this.panes.goHome();
    return result;
  }}
