// Finding a page from an id or a name as links and mentions write it: a page renamed in this run
// by its new id, else by the planner's scope tree, the workspace tree and the open pages, each
// compared without ".md" and letter case.
import type { WorkspaceTree } from '$lib/client/types';
import { titleOf } from '$lib/notes/document-entry';
import { joinPath } from '$lib/panes/tab-paths';
import { entryName, isFolderEntry, nameKey, withoutMd } from '$lib/tree/tree-rules';

export interface KnownPages {
  /** Old page ids to their new ones. */
  renames: Record<string, string>;
  scopeTree: Record<string, unknown>[];
  tree: WorkspaceTree;
  /** The open pages, by id. */
  documents: Record<string, unknown>;
}

/** The page id a link means; the id itself (without ".md") when no page is found. */
export function resolvePageId(id: string | null | undefined, known: KnownPages): string {
  if (!id) return '';
  const bare = withoutMd(id).trim();
  if (known.renames[bare]) return known.renames[bare];
  const resolved = resolveNotePath(bare, known);
  return resolved ? joinPath(resolved) : bare;
}

/** The path of the page a link means, or null. */
export function resolveNotePath(id: string | null | undefined, known: KnownPages): string[] | null {
  if (!id) return null;
  const key = withoutMd(id).toLowerCase();
  const renamed = Object.entries(known.renames).find(([from]) => from.toLowerCase() === key);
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
  const scoped = inScope(known.scopeTree, []);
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
  const inWorkspace = inTree(known.tree, []);
  if (inWorkspace) return inWorkspace;

  const cached = Object.keys(known.documents).find(
    (docId) => withoutMd(docId).toLowerCase() === key || titleOf(docId).toLowerCase() === key,
  );
  return cached ? withoutMd(cached).split('/') : null;
}
