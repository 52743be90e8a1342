// Favourite pages (and folders and pinned views), kept per workspace under its normalised path:
// in memory, in three local storage keys, in the native configuration and as a mark on the
// page rows.
import { kestryAPI } from '$lib/client/kestry-api';
import type { AppConfig } from '$lib/client/types';
import { isPlainObject, isStringList, readStoredJson, removeStored, writeStoredJson } from '$lib/stores/storage';
import type { TreeView } from '$lib/tree/tree-view.svelte';
import { doesItemExistInTree, favoriteKey } from '$lib/tree/tree-rules';
import { normalizeWorkspacePath } from '$lib/workspace/paths';
import type { WorkspaceSession } from '$lib/workspace/session.svelte';

const isNonEmptyList = (value: unknown): value is string[] =>
  Array.isArray(value) && value.length > 0 && value.every((v) => typeof v === 'string');

export class Favorites {
  /** The favourites of the open workspace, in the sidebar's order. */
  list = $state<string[]>([]);
  workspaceFavorites = $state<Record<string, string[]>>({});
  showFavoritesSection = $state(true);
  /** The workspace these favourites were loaded for (normalised). */
  private favoritesWorkspaceKey = '';

  /** The favourites the sidebar shows: those that still exist, once the tree is known. */
  readonly displayed = $derived.by(() =>
    this.session.isWorkspaceReady && this.tree.entries.length > 0
      ? this.list.filter((id) => doesItemExistInTree(this.tree.entries, favoriteKey(id)))
      : [],
  );

  constructor(
    private readonly session: Pick<WorkspaceSession, 'workspacePath' | 'isWorkspaceReady'>,
    private readonly tree: Pick<TreeView, 'entries' | 'treeSelectedPaths' | 'doesItemExistInTree'>,
  ) {
    const workspaceFavorites = readStoredJson('kestry_workspace_favorites');
    if (isPlainObject(workspaceFavorites)) this.workspaceFavorites = workspaceFavorites as Record<string, string[]>;
    const favorites = readStoredJson('kestry_favorites');
    if (isStringList(favorites)) this.list = favorites;
  }

  isFavorite(path: string): boolean {
    const key = favoriteKey(path);
    return this.list.some((f) => favoriteKey(f) === key);
  }

  toggleFavorite(path: string): void {
    const id = path.startsWith('__') ? path : favoriteKey(path);
    const isNow = !this.isFavorite(path);
    this.list = isNow ? [...this.list, id] : this.list.filter((f) => favoriteKey(f) !== favoriteKey(id));
    void this.saveFavorites();
    void kestryAPI.setPageFavorite(id, isNow);
  }

  toggleFavoritesForSelected(): void {
    const selected = this.tree.treeSelectedPaths.map((p) => p.replace(/\\/g, '/'));
    if (selected.length === 0) return;
    if (selected.every((p) => this.isFavorite(p))) {
      const keys = new Set(selected.map(favoriteKey));
      this.list = this.list.filter((f) => !keys.has(favoriteKey(f)));
    } else {
      const added = selected.filter((p, i) => !this.isFavorite(p) && selected.indexOf(p) === i);
      this.list = [...this.list, ...added];
    }
    void this.saveFavorites();
  }

  reorderFavorites(fromIndex: number, toIndex: number): void {
    const list = [...this.list];
    if (fromIndex < 0 || toIndex < 0 || fromIndex >= list.length || toIndex >= list.length) return;
    const [item] = list.splice(fromIndex, 1);
    list.splice(toIndex, 0, item);
    this.list = list;
    void this.saveFavorites();
  }

  loadFavoritesForWorkspace(path: string | null | undefined): string[] {
    const key = normalizeWorkspacePath(path);
    const record = (list: string[]) => {
      this.workspaceFavorites = { ...this.workspaceFavorites, [key]: [...list] };
      this.list = [...list];
      this.favoritesWorkspaceKey = key;
      return this.list;
    };
    const known = Object.entries(this.workspaceFavorites).find(
      ([stored, list]) => normalizeWorkspacePath(stored) === key && isNonEmptyList(list),
    );
    if (known) {
      this.list = [...known[1]];
      this.favoritesWorkspaceKey = key;
      return this.list;
    }
    const perWorkspace = readStoredJson(`kestry_workspace_favorites_${key}`);
    if (isNonEmptyList(perWorkspace)) return record(perWorkspace);
    if (Object.keys(this.workspaceFavorites).length === 0) {
      const older = readStoredJson('kestry_favorites');
      if (isNonEmptyList(older)) return record(older);
    }
    if (this.list.length > 0 && this.favoritesWorkspaceKey === key) return record(this.list);
    return record([]);
  }

  async saveFavorites(): Promise<void> {
    const favorites = [...this.list];
    if (this.session.workspacePath) {
      const key = normalizeWorkspacePath(this.session.workspacePath);
      this.workspaceFavorites = { ...this.workspaceFavorites, [key]: favorites };
      this.favoritesWorkspaceKey = key;
      writeStoredJson('kestry_workspace_favorites', this.workspaceFavorites);
      writeStoredJson(`kestry_workspace_favorites_${key}`, favorites);
      writeStoredJson('kestry_favorites', favorites);
      await kestryAPI
        .writeSettings({ favorites, workspaceFavorites: this.workspaceFavorites })
        .catch((error) => console.error('Failed to save favorites settings:', error));
    } else {
      writeStoredJson('kestry_favorites', favorites);
      await kestryAPI.writeSettings({ favorites }).catch((error) => console.error('Failed to save favorites settings:', error));
    }
    await kestryAPI.syncPageFavorites(favorites);
  }

  validateFavoritesAgainstTree(): void {
    if (!this.session.workspacePath) {
      this.list = [];
      return;
    }
    if (this.tree.entries.length === 0) return;
    const kept = this.list.filter((id) => this.favoriteExists(id));
    if (kept.length !== this.list.length) {
      this.list = kept;
      void this.saveFavorites();
    }
  }

  /** Favourites name pages, folders or the pinned views. */
  private favoriteExists(id: string): boolean {
    return this.tree.doesItemExistInTree(favoriteKey(id));
  }

  // ---- With the workspace ----

  /** The favourites the native configuration holds, as start-up reads it. */
  takeStartupFavorites(path: string | null, settings: AppConfig): void {
    if (isPlainObject(settings.workspaceFavorites)) {
      this.workspaceFavorites = { ...this.workspaceFavorites, ...settings.workspaceFavorites };
    }
    if (path) {
      const key = normalizeWorkspacePath(path);
      const stored = this.workspaceFavorites[key];
      if (!(Array.isArray(stored) && stored.length > 0) && Array.isArray(settings.favorites) && settings.favorites.length > 0) {
        this.workspaceFavorites = { ...this.workspaceFavorites, [key]: [...settings.favorites] };
      }
      this.loadFavoritesForWorkspace(path);
    } else if (Array.isArray(settings.favorites) && settings.favorites.length > 0) {
      this.list = [...settings.favorites];
    }
  }

  /** Keeps the open workspace's favourites in memory before another workspace opens. */
  rememberForWorkspace(path: string): void {
    this.workspaceFavorites = { ...this.workspaceFavorites, [normalizeWorkspacePath(path)]: [...this.list] };
  }

  /** Favourites follow a rename (`map` gives each page path's new form). */
  followRename(map: (path: string) => string): void {
    const favorites = this.list.map((f) => map(favoriteKey(f)));
    if (favorites.some((f, i) => f !== favoriteKey(this.list[i]))) {
      this.list = favorites;
      void this.saveFavorites();
    }
  }

  /** Forgets the deleted favourites (those `under` accepts). */
  dropUnder(under: (path: string) => boolean): void {
    const favorites = this.list.filter((f) => !under(f.replace(/\\/g, '/')));
    if (favorites.length !== this.list.length) {
      this.list = favorites;
      void this.saveFavorites();
    }
  }

  /** The workspace is gone: no favourites are known for any. */
  forgetAll(): void {
    this.list = [];
    this.workspaceFavorites = {};
  }

  /** The workspace's pages were purged: its favourites go everywhere they are kept. */
  async forgetWorkspace(key: string): Promise<void> {
    this.list = [];
    const { [key]: _gone, ...others } = this.workspaceFavorites;
    this.workspaceFavorites = others;
    writeStoredJson('kestry_workspace_favorites', this.workspaceFavorites);
    if (key) removeStored(`kestry_workspace_favorites_${key}`);
    await kestryAPI.writeSettings({ favorites: [], workspaceFavorites: this.workspaceFavorites }).catch(() => {});
  }
}
