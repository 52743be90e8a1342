// An in-memory workspace folder for the fake bridge: folders and pages with their text, and the
// tree and note commands over them, answering as the native side does (page ids are paths
// without ".md"; folders are listed before pages, each by name). Tests reach into `pages` and
// `folders` to check what was written.
import type { CommandHandler } from './fake-bridge';
import type { WorkspaceTree, WorkspaceTreeEntry } from './types';

export interface FakePage {
  content: string;
  coverImage?: string | null;
  coverWidth?: string | null;
  isFavorite?: boolean;
  accessCount: number;
}

export interface FakeNotes {
  pages: Map<string, FakePage>;
  folders: Set<string>;
  handlers: Record<string, CommandHandler>;
  tree(): WorkspaceTree;
}

const parentOf = (path: string) => (path.includes('/') ? path.slice(0, path.lastIndexOf('/')) : '');
const nameOf = (path: string) => path.slice(path.lastIndexOf('/') + 1);
const under = (path: string, base: string) => path === base || path.startsWith(`${base}/`);

function checkPath(value: unknown): string {
  const path = typeof value === 'string' ? value.replace(/\.md$/i, '') : '';
  if (!path || path.startsWith('/') || path.split('/').some((s) => s === '' || s === '.' || s === '..')) {
    throw `Invalid page path: ${String(value)}`;
  }
  return path;
}

export function createFakeNotes(initial: { pages?: Record<string, string>; folders?: string[] } = {}): FakeNotes {
  const pages = new Map<string, FakePage>();
  const folders = new Set<string>();
  const addFolders = (path: string) => {
    for (let p = path; p; p = parentOf(p)) folders.add(p);
  };
  for (const folder of initial.folders ?? []) addFolders(folder);
  for (const [id, content] of Object.entries(initial.pages ?? {})) {
    pages.set(id, { content, accessCount: 0 });
    addFolders(parentOf(id));
  }
  const exists = (path: string) => pages.has(path) || folders.has(path);

  const level = (folder: string): WorkspaceTree => {
    const childFolders = [...folders].filter((f) => parentOf(f) === folder).sort();
    const childPages = [...pages.keys()].filter((p) => parentOf(p) === folder).sort();
    return [
      ...childFolders.map((f) => [nameOf(f), ...level(f)] as WorkspaceTreeEntry),
      ...childPages.map(nameOf),
    ];
  };

  const handlers: Record<string, CommandHandler> = {
    get_workspace_tree: () => level(''),
    create_note: ({ relativePath, isFolder }) => {
      const path = checkPath(relativePath);
      if (exists(path)) throw `Failed to create note: ${path} already exists`;
      if (parentOf(path)) addFolders(parentOf(path));
      if (isFolder) folders.add(path);
      else pages.set(path, { content: '', accessCount: 0 });
      return null;
    },
    read_note: ({ relativePath }) => {
      const page = pages.get(checkPath(relativePath));
      if (!page) throw `Note not found: ${String(relativePath)}`;
      return { content: page.content, coverImage: page.coverImage ?? null, coverWidth: page.coverWidth ?? null };
    },
    save_note: ({ relativePath, content, metadata }) => {
      const path = checkPath(relativePath);
      const page = pages.get(path) ?? { content: '', accessCount: 0 };
      const meta = (metadata ?? {}) as { coverImage?: string | null; coverWidth?: string | null };
      pages.set(path, { ...page, content: String(content ?? ''), coverImage: meta.coverImage ?? page.coverImage, coverWidth: meta.coverWidth ?? page.coverWidth });
      if (parentOf(path)) addFolders(parentOf(path));
      return null;
    },
    delete_note: ({ relativePath }) => {
      const path = checkPath(relativePath);
      if (!exists(path)) throw `Failed to delete note: ${path} does not exist`;
      for (const id of [...pages.keys()]) if (under(id, path)) pages.delete(id);
      for (const folder of [...folders]) if (under(folder, path)) folders.delete(folder);
      return null;
    },
    rename_note: ({ oldRelativePath, newRelativePath }) => {
      const from = checkPath(oldRelativePath);
      const to = checkPath(newRelativePath);
      if (!exists(from)) throw `Failed to rename note: ${from} does not exist`;
      if (under(to, from)) throw 'Cannot move a folder into itself';
      if (exists(to) && to.toLowerCase() !== from.toLowerCase()) throw `Failed to rename note: ${to} already exists`;
      const move = (path: string) => to + path.slice(from.length);
      for (const [id, page] of [...pages]) {
        if (!under(id, from)) continue;
        pages.delete(id);
        pages.set(move(id), page);
      }
      for (const folder of [...folders]) {
        if (!under(folder, from)) continue;
        folders.delete(folder);
        folders.add(move(folder));
      }
      if (parentOf(to)) addFolders(parentOf(to));
      return null;
    },
    check_page_exists: ({ relativePath }) => pages.has(checkPath(relativePath)),
    verify_recent_pages: ({ pageIds }) =>
      (Array.isArray(pageIds) ? pageIds : []).filter((id) => typeof id === 'string' && pages.has(id.replace(/\.md$/i, ''))),
    record_page_access: ({ relativePath }) => {
      const page = pages.get(checkPath(relativePath));
      if (page) page.accessCount += 1;
      return null;
    },
    set_page_favorite: ({ relativePath, isFavorite }) => {
      const page = pages.get(checkPath(relativePath));
      if (page) page.isFavorite = isFavorite === true;
      return null;
    },
    sync_page_favorites: ({ favorites }) => {
      const list = Array.isArray(favorites) ? favorites : [];
      for (const [id, page] of pages) page.isFavorite = list.includes(id);
      return null;
    },
  };

  return { pages, folders, handlers, tree: () => level('') };
}
