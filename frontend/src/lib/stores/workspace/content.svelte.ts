// What start-up needs of the workspace's content: favourites per workspace, the planner caches
// and the hooks of the note and pane machinery (pending saves, remote renames and reloads,
// restoring tabs, the idle lock). The hooks answer their simplest correct form here; the
// note, pane and vault layers replace them.
import { invoke } from '$lib/client/bridge';
import { kestryAPI } from '$lib/client/kestry-api';
import { readStoredJson, writeStoredJson } from '../storage';
import { WorkspaceDialogs } from './dialogs.svelte';
import { normalizeWorkspacePath } from './paths';
import { BLANK_PREFIX, focusedLeaf, leaves, newId, showHome } from './split-tree';
import { treeHasPage } from './tree-paths';

const isNonEmptyList = (value: unknown): value is string[] =>
  Array.isArray(value) && value.length > 0 && value.every((v) => typeof v === 'string');

export class WorkspaceContent extends WorkspaceDialogs {
  /** The workspace these favourites were loaded for (normalised). */
  protected favoritesWorkspaceKey = '';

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
    if (this.workspacePath) {
      const key = normalizeWorkspacePath(this.workspacePath);
      this.workspaceFavorites = { ...this.workspaceFavorites, [key]: favorites };
      writeStoredJson('kestry_workspace_favorites', this.workspaceFavorites);
      writeStoredJson(`kestry_workspace_favorites_${key}`, favorites);
      writeStoredJson('kestry_favorites', favorites);
      await invoke('save_settings', { settings: { favorites, workspaceFavorites: this.workspaceFavorites } }).catch(
        (error) => console.error('Failed to save favorites settings:', error),
      );
    } else {
      writeStoredJson('kestry_favorites', favorites);
      await invoke('save_settings', { settings: { favorites } }).catch((error) =>
        console.error('Failed to save favorites settings:', error),
      );
    }
    await invoke('sync_page_favorites', { favorites }).catch((error) =>
      console.error('Failed to sync page favorites to DB:', error),
    );
  }

  validateFavoritesAgainstTree(): void {
    if (!this.workspacePath) {
      this.favorites = [];
      return;
    }
    if (this.tree.length === 0) return;
    const kept = this.favorites.filter((id) => treeHasPage(this.tree, id));
    if (kept.length !== this.favorites.length) {
      this.favorites = kept;
      void this.saveFavorites();
    }
  }

  async loadScopedData(): Promise<void> {
    try {
      const [tasks, events, scopeTree] = await Promise.all([
        kestryAPI.getScopedTasks(null),
        kestryAPI.getScopedEvents(null, null),
        kestryAPI.getScopeTree(),
      ]);
      this.scopedTasks = tasks;
      this.scopedEvents = events;
      this.scopeTree = scopeTree;
      this.isScopedDataLoaded = true;
    } catch (error) {
      console.error('Error loading scoped data:', error);
    }
  }

  async loadCalendars(): Promise<Record<string, unknown>[]> {
    try {
      this.calendars = await invoke<Record<string, unknown>[]>('get_calendars');
      return this.calendars;
    } catch (error) {
      console.error('Failed to load calendars:', error);
      return [];
    }
  }

  /** Writes every pending note save; nothing is pending until notes are edited. */
  async flushAllPendingSaves(): Promise<void> {}

  hasPendingSaves(): boolean {
    return this.pendingSaves.size > 0;
  }

  /** A page renamed on another device: the open tabs and caches follow it. */
  applyRemotePathRename(_oldPath: string, _newPath: string): void {}

  /** Re-reads an open page that changed on disk. */
  async reloadNoteContentFromSync(pageId: string): Promise<void> {
    const note = await kestryAPI.readNote(pageId);
    const current = this.documents[pageId];
    if (!note || !current) return;
    this.documents = { ...this.documents, [pageId]: { ...current, content: String(note.content ?? '') } };
  }

  /** Restores the panes and tabs saved by the last session; false when there is nothing to restore. */
  restoreSavedTabs(): boolean {
    return false;
  }

  /** Shows a page path (segments) in the focused pane, reusing a tab that already shows it. */
  openPath(segments: string[]): void {
    const leaf = focusedLeaf(this.splitTree);
    const path = segments.join('/');
    let tab = leaf.tabs.find((t) => t.path.join('/') === path);
    if (!tab) {
      tab = { id: newId('tab'), path: [...segments] };
      leaf.tabs.push(tab);
    }
    leaf.activeTabId = tab.id;
    leaf.history = [...leaf.history.slice(0, leaf.historyIndex + 1), [...segments]];
    leaf.historyIndex = leaf.history.length - 1;
  }

  createNewBlankTab(): void {
    this.openPath([newId(BLANK_PREFIX)]);
  }

  /** Closes a tab of a pane; the pane shows its neighbour, or Home when it has no tab left. */
  closeTab(tabId: string, containerId: string = this.splitTree.focusedContainerId): void {
    const leaf = leaves(this.splitTree.root).find((l) => l.id === containerId);
    if (!leaf) return;
    const index = leaf.tabs.findIndex((t) => t.id === tabId);
    if (index < 0) return;
    leaf.tabs.splice(index, 1);
    if (leaf.activeTabId === tabId) leaf.activeTabId = leaf.tabs[Math.min(index, leaf.tabs.length - 1)]?.id ?? null;
    if (leaf.tabs.length === 0) showHome(this.splitTree, false);
  }

  /** The idle auto-lock check. */
  setupIdleAutoLockTimer(): void {}
}
