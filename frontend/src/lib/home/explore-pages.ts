// The page cards of Home: the ranked pages first, then every other page in tree order, and the
// favourites; each page once, favourites never among the cards.
import type { WorkspaceTree, WorkspaceTreeEntry } from '$lib/client/types';
import { favoriteKey, isFolderEntry, treePagePath, withoutMd } from '$lib/tree/tree-rules';

export interface PageSummary {
  id: string;
  title: string;
  snippet: string;
  pageType: string;
  coverImage?: unknown;
  coverWidth?: unknown;
  updatedAt: unknown;
  accessCount: number;
  editCount: number;
  isFavorite: boolean;
  score: number;
}

export interface FavouriteItem {
  pathStr: string;
  name: string;
  path: string[];
  type: 'folder' | 'editor';
}

const keyOf = (id: string) => favoriteKey(id).toLowerCase();
const str = (value: unknown) => (typeof value === 'string' ? value : '');

/** The page's loaded text as a card line: tags and line breaks as spaces, 140 characters. */
export function snippetOf(content: unknown): string {
  return str(content).replace(/<[^>]*>/g, ' ').replace(/[\r\n]+/g, ' ').trim().slice(0, 140);
}

export interface ExploreInputs {
  tree: WorkspaceTree;
  ranked: readonly Record<string, unknown>[];
  favorites: readonly string[];
  documents: Readonly<Record<string, { content?: unknown; coverImage?: unknown; coverWidth?: unknown } | undefined>>;
  filter: string;
  now: number;
}

/** A card and the path it opens: its page in the tree, else its id split at "/". */
export interface ExploreCard {
  page: PageSummary;
  path: string[];
}

/** The first `limit` cards, in order. */
export function exploreCards(inputs: ExploreInputs, limit: number): ExploreCard[] {
  const cards: ExploreCard[] = [];
  if (limit > 0) walkCards(inputs, (card) => cards.push(card()) < limit);
  return cards;
}

/** How many cards there are in all. */
export function exploreCount(inputs: ExploreInputs): number {
  let count = 0;
  walkCards(inputs, () => (count += 1) > 0);
  return count;
}

// The keys taken so far, split at "/" into a tree of their own, so that a page of the workspace
// tree is looked up by its own name in its folder's set instead of by its whole path.
interface TakenKeys {
  names: Set<string>;
  folders: Map<string, TakenKeys>;
}

const takenKeys = (): TakenKeys => ({ names: new Set(), folders: new Map() });

function folderOf(node: TakenKeys, parts: readonly string[], count: number): TakenKeys {
  for (let i = 0; i < count; i += 1) {
    let next = node.folders.get(parts[i]);
    if (!next) node.folders.set(parts[i], (next = takenKeys()));
    node = next;
  }
  return node;
}

/** Takes `key` (a part of a key below `node`, which may hold "/" itself); false when taken already. */
function take(node: TakenKeys, key: string): boolean {
  let name = key;
  if (key.includes('/')) {
    const parts = key.split('/');
    node = folderOf(node, parts, parts.length - 1);
    name = parts[parts.length - 1];
  }
  if (node.names.has(name)) return false;
  node.names.add(name);
  return true;
}

// Offers each card in order (a card is made only when asked for, and always when filtering),
// until `take` answers false. Home draws the first few cards of a workspace of 100,000 pages and
// counts the others: making a record of each page for that held the page for half a second.
function walkCards(inputs: ExploreInputs, accept: (card: () => ExploreCard) => boolean): void {
  const taken = takenKeys();
  for (const favourite of inputs.favorites) take(taken, keyOf(favourite));
  const q = inputs.filter.trim().toLowerCase();
  const offer = (make: () => ExploreCard): boolean => {
    if (!q) return accept(make);
    const card = make();
    const { title, id, snippet } = card.page;
    return [title, id, snippet].some((t) => str(t).toLowerCase().includes(q)) ? accept(() => card) : true;
  };
  for (const page of inputs.ranked) {
    const id = str(page.id) || str(page.path);
    if (!id || !take(taken, keyOf(id))) continue;
    const bare = withoutMd(id);
    const going = offer(() => ({
      page: { ...(page as unknown as PageSummary), id: bare },
      path: treePagePath(inputs.tree, bare) ?? bare.split('/'),
    }));
    if (!going) return;
  }
  // The loaded pages are few: asking the store's documents once per page of the tree would make
  // the store watch every page of a large workspace for a document.
  const loaded = new Map(Object.entries(inputs.documents));
  const card = (name: string, path: string[], pathStr: string): ExploreCard => {
    const id = withoutMd(pathStr);
    const doc = loaded.get(pathStr) ?? loaded.get(id);
    const page: PageSummary = {
      id,
      title: withoutMd(name),
      snippet: snippetOf(doc?.content),
      pageType: 'editor',
      coverImage: doc?.coverImage,
      coverWidth: doc?.coverWidth,
      updatedAt: inputs.now,
      accessCount: 0,
      editCount: 0,
      isFavorite: false,
      score: 0.05,
    };
    // Pages whose ids differ only by ".md" make one card, which opens the last of them.
    return { page, path: treePagePath(inputs.tree, id) ?? path };
  };
  // A page's key is its folder's key, "/" and its own name's key: the same text as the key of its
  // id (its path without ".md", so without ".md" twice over).
  const walk = (entries: readonly WorkspaceTreeEntry[], from: number, node: TakenKeys, prefix: string[], joined: string): boolean => {
    for (let i = from; i < entries.length; i += 1) {
      const entry = entries[i];
      if (isFolderEntry(entry)) {
        const name = entry[0];
        const parts = favoriteKey(`${name}/`).toLowerCase().split('/').slice(0, -1);
        if (!walk(entry, 1, folderOf(node, parts, parts.length), [...prefix, name], joined ? `${joined}/${name}` : name)) return false;
        continue;
      }
      if (typeof entry !== 'string' || !take(node, keyOf(withoutMd(entry)))) continue;
      const pathStr = joined ? `${joined}/${entry}` : entry;
      if (!offer(() => card(entry, [...prefix, entry], pathStr))) return false;
    }
    return true;
  };
  walk(inputs.tree, 0, taken, [], '');
}

export function favouriteItems(favorites: readonly string[], tree: WorkspaceTree): FavouriteItem[] {
  const seen = new Set<string>();
  const items: FavouriteItem[] = [];
  for (const pathStr of favorites) {
    const key = withoutMd(pathStr);
    if (seen.has(key)) continue;
    seen.add(key);
    const path = pathStr.split('/');
    const last = path[path.length - 1];
    const isPage = treePagePath(tree, key) !== null;
    items.push({ pathStr, name: last, path, type: !isPage && !last.includes('.') ? 'folder' : 'editor' });
  }
  return items;
}

/** "Just now", "5m ago", "Yesterday", "1w ago", … of a time stamp or a date text. */
export function ageText(updatedAt: unknown, now: number): string {
  let time = NaN;
  if (typeof updatedAt === 'number') time = updatedAt > 1e12 ? updatedAt : updatedAt * 1000;
  else if (typeof updatedAt === 'string' && /^\d+$/.test(updatedAt.trim())) {
    const n = Number(updatedAt.trim());
    time = n > 1e12 ? n : n * 1000;
  } else if (typeof updatedAt === 'string' && updatedAt.trim()) {
    const text = updatedAt.trim().replace(' ', 'T');
    const zoned = /(Z|[+-]\d{2}:?\d{2})$/i.test(text);
    time = Date.parse(zoned || !text.includes('T') ? text : `${text}Z`);
    if (Number.isNaN(time)) time = Date.parse(updatedAt);
  }
  if (!Number.isFinite(time) || time <= 0) return 'Recently';
  const seconds = Math.floor((now - time) / 1000);
  if (seconds < 60) return 'Just now';
  const minutes = Math.floor(seconds / 60);
  if (minutes < 60) return `${minutes}m ago`;
  const hours = Math.floor(minutes / 60);
  if (hours < 24) return `${hours}h ago`;
  const days = Math.floor(hours / 24);
  if (days === 1) return 'Yesterday';
  if (days < 7) return `${days}d ago`;
  if (days < 30) return `${Math.floor(days / 7)}w ago`;
  return `${Math.floor(days / 30)}mo ago`;
}

export const greetingOf = (hour: number) => (hour < 12 ? 'Good morning' : hour < 18 ? 'Good afternoon' : 'Good evening');
