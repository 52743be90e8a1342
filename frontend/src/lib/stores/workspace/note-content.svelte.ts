// Following renames, made here and on other devices, and looking pages up by id or name.
import { renamedPath, entryName, isFolderEntry, nameKey, withoutMd } from '$lib/tree/tree-rules';
import { joinPath } from '$lib/panes/tab-paths';
import { titleOf } from '$lib/notes/document-entry';
import type { WorkspaceTree } from '$lib/client/types';
import { WorkspaceTreeView } from './tree-view.svelte';

export abstract class WorkspaceNoteContent extends WorkspaceTreeView {
  // ---- Renames from here and from other devices ----

  /**
   * Every stored path follows a rename (both without ".md"): tabs and histories, favourites,
   * hidden pages, open documents, folders, the new-page folder, the selection and pending edits.
   */
  protected followRename(oldId: string, newId: string, storeHidden: boolean): void {
    const map = (path: string) => renamedPath(path, oldId, newId);
    this.panes.splitTree.updateTabPaths(map);

    this.favorites.followRename(map);
    this.tree.followRename(map, storeHidden);
    this.notes.followRename(map);

    if (this.newPageSpecificFolder && map(this.newPageSpecificFolder) !== this.newPageSpecificFolder) {
      this.setNewPageSpecificFolder(map(this.newPageSpecificFolder));
    }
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
    if (!id) return '';
    const bare = withoutMd(id).trim();
    if (this.recents.pageRenameMap[bare]) return this.recents.pageRenameMap[bare];
    const resolved = this.resolveNotePath(bare);
    return resolved ? joinPath(resolved) : bare;
  }

  resolveNotePath(id: string | null | undefined): string[] | null {
    if (!id) return null;
    const key = withoutMd(id).toLowerCase();
    const renamed = Object.entries(this.recents.pageRenameMap).find(([from]) => from.toLowerCase() === key);
    if (renamed) return renamed[1].split('/');

    const inScope = (nodes: Record<string, unknown>[], titles: string[]): string[] | null => {
      for (const node of nodes) {
        const title = typeof node.title === 'string' ? node.title : '';
        const path = [...titles, title];
        const nodeId = typeof node.id === 'string' ? withoutMd(node.id).toLowerCase() : '';
        if (nodeId === key || title.toLowerCase() === key) return path;
        const children = Array.isArray(node.children) ? (node.children as Record<string, unknown>[]) : [];
        const found = inScope(children, path);
        if (found) return found;
      }
      return null;
    };
    const scoped = inScope(this.planner.scopeTree, []);
    if (scoped) return scoped;

    const inTree = (entries: WorkspaceTree, prefix: string[]): string[] | null => {
      for (const entry of entries) {
        if (isFolderEntry(entry)) {
          const found = inTree(entry.slice(1) as WorkspaceTree, [...prefix, entry[0]]);
          if (found) return found;
          continue;
        }
        const segments = [...prefix, withoutMd(entryName(entry))];
        if (nameKey(entryName(entry)) === key || joinPath(segments).toLowerCase() === key) return segments;
      }
      return null;
    };
    const inWorkspace = inTree(this.tree.entries, []);
    if (inWorkspace) return inWorkspace;

    const cached = Object.keys(this.notes.documents).find(
      (docId) => withoutMd(docId).toLowerCase() === key || titleOf(docId).toLowerCase() === key,
    );
    return cached ? withoutMd(cached).split('/') : null;
  }
}
