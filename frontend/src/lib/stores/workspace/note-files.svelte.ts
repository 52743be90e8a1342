// Creating, renaming, moving, deleting and importing pages and folders. A command that fails
// changes nothing here: its error reaches the caller, which shows it, and the user can try again.
import { errorText } from '$lib/client/bridge';
import { kestryAPI } from '$lib/client/kestry-api';
import { dialogs } from '../dialog-queue.svelte';
import { WorkspaceNoteContent } from './note-content.svelte';
import { isAtOrUnder } from '$lib/panes/tab-paths';
import { importableFile, importedPageName, refusedFilesMessage } from '$lib/pages/imported-files';
import { joinTreePath, lastSegment, parentOf, topMostPaths, withoutMd } from '$lib/tree/tree-rules';

const takenText = (name: string) => `An item named "${name}" already exists in this directory.`;

export interface DroppedFile {
  name: string;
  size: number;
  text(): Promise<string>;
}

export abstract class WorkspaceNoteFiles extends WorkspaceNoteContent {
  async createFile(path: string, isFolder: boolean, content?: string, startRename = isFolder): Promise<string> {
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
    this.panes.openPath(target.split('/'));
    return target;
  }

  async createNoteQuick(): Promise<string> {
    const folder = this.getNewPageTargetFolder();
    if (folder) this.tree.setFolderExpanded(folder, true);
    return this.createFile(this.getUniqueNewPagePath('Untitled'), false);
  }

  async createFolderQuick(parent?: string): Promise<string> {
    const folder = (parent ?? this.getNewPageTargetFolder()).replace(/^\/+|\/+$/g, '');
    const path = this.getUniqueNewFolderPath(folder, 'Untitled Folder');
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
    if (this.newPageSpecificFolder && under(this.newPageSpecificFolder)) {
      this.setNewPageLocation('active_folder');
      this.setNewPageSpecificFolder('');
    }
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
}
