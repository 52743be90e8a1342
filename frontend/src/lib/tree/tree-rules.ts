// Rules over the workspace tree (nested arrays: a text is a page name, which may end in ".md";
// an array is a folder whose first element is its name): what the sidebar shows, in which
// order, which names are taken, and how paths follow a rename.
import type { WorkspaceTree, WorkspaceTreeEntry } from '$lib/client/types';
import { PINNED_VIEWS, isAtOrUnder } from '$lib/panes/tab-paths';

// Without a regular expression: Home and the sidebar take it for every page of the workspace.
export function withoutMd(name: string): string {
  const n = name.length;
  const dotMd = n >= 3 && name.charCodeAt(n - 3) === 46 && (name.charCodeAt(n - 2) | 32) === 109 && (name.charCodeAt(n - 1) | 32) === 100;
  return dotMd ? name.slice(0, n - 3) : name;
}

/** What a rename field says about a name that is taken in its folder. */
export const collisionText = (name: string) => `"${name}" already exists at this level`;

/** A page id as favourites and hidden pages compare it: "/" separators, no ".md". */
export const favoriteKey = (path: string) => withoutMd(path.includes('\\') ? path.replace(/\\/g, '/') : path);

/** Names compare without ".md", surrounding spaces and letter case. */
export const nameKey = (name: string) => withoutMd(name.trim()).trim().toLowerCase();

export const isFolderEntry = (entry: WorkspaceTreeEntry): entry is [string, ...WorkspaceTreeEntry[]] =>
  Array.isArray(entry) && typeof entry[0] === 'string';

export const entryName = (entry: WorkspaceTreeEntry) => (isFolderEntry(entry) ? entry[0] : entry);

export const joinTreePath = (prefix: string, name: string) => (prefix ? `${prefix}/${name}` : name);

/** The folder part of a "/"-joined path ("" at the top level). */
export const parentOf = (path: string) => (path.includes('/') ? path.slice(0, path.lastIndexOf('/')) : '');

export const lastSegment = (path: string) => path.slice(path.lastIndexOf('/') + 1);

const segmentsOf = (path: string | readonly string[]) =>
  (typeof path === 'string' ? path.split('/') : [...path]).filter((s) => s !== '');

export interface TreeFilter {
  showHiddenFiles: boolean;
  hiddenPages: readonly string[];
  /** Set while a tag filter is active: the page paths it matches (several spellings each). */
  matching: ReadonlySet<string> | null;
}

function matchesTag(path: string, matching: ReadonlySet<string>): boolean {
  const bare = withoutMd(path);
  return [path, bare, path.toLowerCase(), bare.toLowerCase()].some((form) => matching.has(form));
}

export function filterTreeItems(items: WorkspaceTree, prefix: string, filter: TreeFilter): WorkspaceTree {
  const out: WorkspaceTree = [];
  for (const entry of items) {
    const name = entryName(entry);
    if (typeof name !== 'string') continue;
    const path = joinTreePath(prefix, name);
    if (!filter.showHiddenFiles && name.startsWith('.')) continue;
    if (filter.hiddenPages.includes(path)) continue;
    if (isFolderEntry(entry)) {
      const children = filterTreeItems(entry.slice(1) as WorkspaceTree, path, filter);
      if (filter.matching && children.length === 0) continue;
      out.push([name, ...children]);
    } else if (!filter.matching || matchesTag(path, filter.matching)) {
      out.push(entry);
    }
  }
  return out;
}

const collator = new Intl.Collator(undefined, { sensitivity: 'base', numeric: true });

export function sortTreeItems(items: WorkspaceTree): WorkspaceTree {
  const sorted = items.map((entry) =>
    isFolderEntry(entry) ? ([entry[0], ...sortTreeItems(entry.slice(1) as WorkspaceTree)] as WorkspaceTreeEntry) : entry,
  );
  return sorted.sort((a, b) => {
    const folders = Number(isFolderEntry(b)) - Number(isFolderEntry(a));
    return folders !== 0 ? folders : collator.compare(entryName(a), entryName(b));
  });
}

/** The rows of the tree in display order: a folder's entries only while it is expanded. */
export function flattenVisible(items: WorkspaceTree, expanded: Readonly<Record<string, boolean>>, prefix = ''): string[] {
  const paths: string[] = [];
  for (const entry of items) {
    const path = joinTreePath(prefix, entryName(entry));
    paths.push(path);
    if (isFolderEntry(entry) && expanded[path]) {
      paths.push(...flattenVisible(entry.slice(1) as WorkspaceTree, expanded, path));
    }
  }
  return paths;
}

/**
 * How many rows an entry at `path` takes in the sidebar: its own, and those of its folder's
 * entries while it is open (as `flattenVisible` lists them), without listing them.
 */
export function shownRowCount(entry: WorkspaceTreeEntry, path: string, expanded: Readonly<Record<string, boolean>>): number {
  if (!isFolderEntry(entry) || !expanded[path]) return 1;
  let rows = 1;
  for (let i = 1; i < entry.length; i += 1) {
    const child = entry[i];
    rows += isFolderEntry(child) ? shownRowCount(child, `${path}/${child[0]}`, expanded) : 1;
  }
  return rows;
}

/** The entries of the folder at `folderPath` ("" for the top level), or null when there is none. */
export function entriesAt(tree: WorkspaceTree, folderPath: string): WorkspaceTree | null {
  let entries: WorkspaceTree = tree;
  for (const segment of segmentsOf(folderPath)) {
    const folder = entries.find((entry) => isFolderEntry(entry) && nameKey(entry[0]) === nameKey(segment));
    if (!folder || !isFolderEntry(folder)) return null;
    entries = folder.slice(1) as WorkspaceTree;
  }
  return entries;
}

export function doesItemExistInTree(tree: WorkspaceTree, path: string | readonly string[]): boolean {
  const segments = segmentsOf(path);
  if (segments.length === 0) return false;
  if (segments.length === 1 && (PINNED_VIEWS as readonly string[]).includes(segments[0])) return true;
  const entries = entriesAt(tree, segments.slice(0, -1).join('/'));
  const last = nameKey(segments[segments.length - 1]);
  return !!entries?.some((entry) => nameKey(entryName(entry)) === last);
}

export function doesItemExistAtLevel(tree: WorkspaceTree, folderPath: string, name: string): boolean {
  const entries = entriesAt(tree, folderPath);
  const key = nameKey(name);
  return !!entries?.some((entry) => nameKey(entryName(entry)) === key);
}

export function isFolderPath(tree: WorkspaceTree, path: string): boolean {
  const segments = segmentsOf(path);
  if (segments.length === 0) return false;
  const entries = entriesAt(tree, segments.slice(0, -1).join('/'));
  const last = nameKey(segments[segments.length - 1]);
  return !!entries?.some((entry) => isFolderEntry(entry) && nameKey(entry[0]) === last);
}

/** A name free in the folder: the name itself, else "Base N" counting up from its own number. */
export function getUniqueNameAtLevel(tree: WorkspaceTree, folderPath: string, name: string): string {
  const wanted = withoutMd(name).trim();
  if (!doesItemExistAtLevel(tree, folderPath, wanted)) return wanted;
  const numbered = /^(.*\S)\s+(\d+)$/.exec(wanted);
  const base = numbered ? numbered[1] : wanted;
  let n = numbered ? Number(numbered[2]) + 1 : 1;
  while (doesItemExistAtLevel(tree, folderPath, `${base} ${n}`)) n += 1;
  return `${base} ${n}`;
}

export function findFirstNotePath(tree: WorkspaceTree, prefix: string[] = []): string[] | null {
  for (const entry of tree) {
    if (isFolderEntry(entry)) {
      const found = findFirstNotePath(entry.slice(1) as WorkspaceTree, [...prefix, entry[0]]);
      if (found) return found;
    } else {
      return [...prefix, withoutMd(entry)];
    }
  }
  return null;
}

/** The paths that a move or delete acts on: the shortest first, none inside another one. */
export function topMostPaths(paths: readonly string[]): string[] {
  const kept: string[] = [];
  for (const path of [...new Set(paths)].sort((a, b) => a.length - b.length)) {
    if (!kept.some((k) => isAtOrUnder(withoutMd(path), withoutMd(k)))) kept.push(path);
  }
  return kept;
}

/**
 * A path after renaming `oldPath` to `newPath` (both without ".md"): the path itself, with or
 * without ".md", becomes the new path; a path under it keeps its rest after the new path.
 */
export function renamedPath(path: string, oldPath: string, newPath: string): string {
  if (path === oldPath || path === `${oldPath}.md`) return newPath;
  if (path.startsWith(`${oldPath}/`)) return newPath + path.slice(oldPath.length);
  return path;
}

/** How many pages the tree holds. */
export function treePageCount(tree: readonly WorkspaceTreeEntry[], from = 0): number {
  let count = 0;
  for (let i = from; i < tree.length; i += 1) {
    const entry = tree[i];
    if (isFolderEntry(entry)) count += treePageCount(entry, 1);
    else count += 1;
  }
  return count;
}

/**
 * The tree path of the page whose path without ".md" is `id` (the last such page in tree order),
 * or null. Only the folders on the way are searched.
 */
export function treePagePath(tree: WorkspaceTree, id: string): string[] | null {
  const segments = id.split('/');
  const last = segments.length - 1;
  let found: string[] | null = null;
  const search = (entries: readonly WorkspaceTreeEntry[], from: number, depth: number, prefix: string[]) => {
    for (let i = from; i < entries.length; i += 1) {
      const entry = entries[i];
      if (isFolderEntry(entry)) {
        if (depth < last && entry[0] === segments[depth]) search(entry, 1, depth + 1, [...prefix, entry[0]]);
      } else if (depth === last && typeof entry === 'string' && withoutMd(entry) === segments[depth]) {
        found = [...prefix, entry];
      }
    }
  };
  search(tree, 0, 0, []);
  return found;
}

export interface TreePage {
  name: string;
  path: string[];
  pathStr: string;
}

/** Every page of the tree in tree order, folders left out; a folder's pages carry its name. */
export function flattenTree(items: WorkspaceTree, prefix: string[] = []): TreePage[] {
  const pages: TreePage[] = [];
  collectPages(items, 0, prefix, prefix.join('/'), pages);
  return pages;
}

// One walk into one list: a workspace of 100,000 pages is flattened on the way to Home's first
// paint, where copying each folder's list into its parent's cost more than the walk.
function collectPages(
  items: readonly WorkspaceTreeEntry[],
  from: number,
  prefix: string[],
  joined: string,
  out: TreePage[],
): void {
  for (let i = from; i < items.length; i += 1) {
    const entry = items[i];
    if (isFolderEntry(entry)) {
      const name = entry[0];
      collectPages(entry, 1, [...prefix, name], prefix.length === 0 ? name : `${joined}/${name}`, out);
    } else {
      const path = [...prefix, entry];
      const pathStr = typeof entry === 'string' ? (prefix.length === 0 ? entry : `${joined}/${entry}`) : path.join('/');
      out.push({ name: entry, path, pathStr });
    }
  }
}
