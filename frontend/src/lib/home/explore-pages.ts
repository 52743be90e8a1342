// The page cards of Home: the ranked pages first, then every other page in tree order, and the
// favourites; each page once, favourites never among the cards.
import { favoriteKey, withoutMd, type TreePage } from '$lib/tree/tree-rules';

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
  /** The tree's pages in tree order (`flattenTree`), flattened once for all of Home. */
  pages: readonly TreePage[];
  ranked: readonly Record<string, unknown>[];
  favorites: readonly string[];
  documents: Readonly<Record<string, { content?: unknown; coverImage?: unknown; coverWidth?: unknown } | undefined>>;
  filter: string;
  now: number;
}

export function explorePages(inputs: ExploreInputs): PageSummary[] {
  const taken = new Set(inputs.favorites.map(keyOf));
  const pages: PageSummary[] = [];
  for (const page of inputs.ranked) {
    const id = str(page.id) || str(page.path);
    const key = keyOf(id);
    if (!id || taken.has(key)) continue;
    taken.add(key);
    pages.push({ ...(page as unknown as PageSummary), id: withoutMd(id) });
  }
  // The loaded pages are few: asking the store's documents once per page of the tree would make
  // the store watch every page of a large workspace for a document.
  const loaded = new Map(Object.entries(inputs.documents));
  for (const page of inputs.pages) {
    const id = withoutMd(page.pathStr);
    const key = keyOf(id);
    if (taken.has(key)) continue;
    taken.add(key);
    const doc = loaded.get(page.pathStr) ?? loaded.get(id);
    pages.push({
      id,
      title: withoutMd(page.name),
      snippet: snippetOf(doc?.content),
      pageType: 'editor',
      coverImage: doc?.coverImage,
      coverWidth: doc?.coverWidth,
      updatedAt: inputs.now,
      accessCount: 0,
      editCount: 0,
      isFavorite: false,
      score: 0.05,
    });
  }
  const q = inputs.filter.trim().toLowerCase();
  if (!q) return pages;
  return pages.filter((p) => [p.title, p.id, p.snippet].some((t) => str(t).toLowerCase().includes(q)));
}

export function favouriteItems(favorites: readonly string[], pages: readonly TreePage[]): FavouriteItem[] {
  const seen = new Set<string>();
  const items: FavouriteItem[] = [];
  for (const pathStr of favorites) {
    const key = withoutMd(pathStr);
    if (seen.has(key)) continue;
    seen.add(key);
    const path = pathStr.split('/');
    const last = path[path.length - 1];
    const isPage = pages.some((p) => p.pathStr === pathStr || withoutMd(p.pathStr) === key);
    items.push({ pathStr, name: last, path, type: !isPage && !last.includes('.') ? 'folder' : 'editor' });
  }
  return items;
}

/** The pages by their id (the path without ".md"), for the cards to find their paths at once. */
export const pagesById = (pages: readonly TreePage[]) => new Map(pages.map((p) => [withoutMd(p.pathStr), p]));

/** The path a card opens: its page in the tree, else its id split at "/". */
export function cardPath(id: string, pages: ReadonlyMap<string, TreePage>): string[] {
  return pages.get(id)?.path ?? id.split('/');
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
