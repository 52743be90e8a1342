// Readings of the workspace tree (nested arrays: a text is a page, an array a folder whose
// first element is its name).
import type { WorkspaceTree, WorkspaceTreeEntry } from '$lib/client/types';

const withoutMd = (path: string) => path.replace(/\.md$/i, '');

/** Every page path of the tree, "/"-joined, without ".md". */
export function treePagePaths(tree: WorkspaceTree, prefix = ''): string[] {
  const paths: string[] = [];
  for (const entry of tree as WorkspaceTreeEntry[]) {
    if (typeof entry === 'string') paths.push(withoutMd(prefix + entry));
    else if (Array.isArray(entry) && typeof entry[0] === 'string') {
      paths.push(...treePagePaths(entry.slice(1) as WorkspaceTree, `${prefix}${entry[0]}/`));
    }
  }
  return paths;
}

/** Every folder path of the tree, "/"-joined. */
export function treeFolderPaths(tree: WorkspaceTree, prefix = ''): string[] {
  const paths: string[] = [];
  for (const entry of tree as WorkspaceTreeEntry[]) {
    if (Array.isArray(entry) && typeof entry[0] === 'string') {
      const path = prefix + entry[0];
      paths.push(path, ...treeFolderPaths(entry.slice(1) as WorkspaceTree, `${path}/`));
    }
  }
  return paths;
}

export function treeHasPage(tree: WorkspaceTree, pageId: string): boolean {
  const id = withoutMd(pageId);
  return treePagePaths(tree).includes(id);
}
