// Favourite pages, kept per workspace under its normalised path: in memory, in three local
// storage keys, in the native configuration and as a mark on the page rows.
import { kestryAPI } from '$lib/client/kestry-api';
import { readStoredJson, writeStoredJson } from '../storage';
import { normalizeWorkspacePath } from '$lib/workspace/paths';
import { favoriteKey } from '$lib/tree/tree-rules';
import { WorkspaceTreeView } from './tree-view.svelte';

const isNonEmptyList = (value: unknown): value is string[] =>
  Array.isArray(value) && value.length > 0 && value.every((v) => typeof v === 'string');


export abstract class WorkspaceFavorites extends WorkspaceTreeView {
  /** The workspace these favourites were loaded for (normalised). */
  protected favoritesWorkspaceKey = '';

  isFavorite(path: string): boolean {
    const key = favoriteKey(path);
    return this.favorites.some((f) => favoriteKey(f) === key);
  }

  toggleFavorite(path: string): void {
    const id = path.startsWith('__') ? path : favoriteKey(path);
    const isNow = !this.isFavorite(path);
    this.favorites = isNow ? [...this.favorites, id] : this.favorites.filter((f) => favoriteKey(f) !== favoriteKey(id));
    void this.saveFavorites();
    void kestryAPI.setPageFavorite(id, isNow);
  }

  toggleFavoritesForSelected(): void {
    const selected = this.treeSelectedPaths.map((p) => p.replace(/\\/g, '/'));
    if (selected.length === 0) return;
    if (selected.every((p) => this.isFavorite(p))) {
      const keys = new Set(selected.map(favoriteKey));
      this.favorites = this.favorites.filter((f) => !keys.has(favoriteKey(f)));
    } else {
      const added = selected.filter((p, i) => !this.isFavorite(p) && selected.indexOf(p) === i);
      this.favorites = [...this.favorites, ...added];
    }
    void this.saveFavorites();
  }

  reorderFavorites(fromIndex: number, toIndex: number): void {
    const list = [...this.favorites];
    if (fromIndex < 0 || toIndex < 0 || fromIndex >= list.length || toIndex >= list.length) return;
    const [item] = list.splice(fromIndex, 1);
    list.splice(toIndex, 0, item);
    this.favorites = list;
    void this.saveFavorites();
  }

  loadFavoritesForWorkspace(path: string | null | undefined): string[] {
    const key = normalizeWorkspacePath(path);
    const record = (list: string[]) => {
      this.workspaceFavorites = { ...this.workspaceFavorites, [key]: [...list] };
      this.favorites = [...list];
      this.favoritesWorkspaceKey = key;
      return this.favorites;
    };
    const known = Object.entries(this.workspaceFavorites).find(
      ([stored, list]) => normalizeWorkspacePath(stored) === key && isNonEmptyList(list),
    );
    if (known) {
      this.favorites = [...known[1]];
      this.favoritesWorkspaceKey = key;
      return this.favorites;
    }
    const perWorkspace = readStoredJson(`kestry_workspace_favorites_${key}`);
    if (isNonEmptyList(perWorkspace)) return record(perWorkspace);
    if (Object.keys(this.workspaceFavorites).length === 0) {
      const older = readStoredJson('kestry_favorites');
      if (isNonEmptyList(older)) return record(older);
    }
    if (this.favorites.length > 0 && this.favoritesWorkspaceKey === key) return record(this.favorites);
    return record([]);
  }

  async saveFavorites(): Promise<void> {
    const favorites = [...this.favorites];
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
      this.favorites = [];
      return;
    }
    if (this.tree.length === 0) return;
    const kept = this.favorites.filter((id) => this.favoriteExists(id));
    if (kept.length !== this.favorites.length) {
      this.favorites = kept;
      void this.saveFavorites();
    }
  }

  /** Favourites name pages, folders or the pinned views. */
  protected favoriteExists(id: string): boolean {
    return this.doesItemExistInTree(favoriteKey(id));
  }
}
