// Reading the store's preferences from local storage when the store is created. Each value is
// checked for its shape; anything unreadable is skipped and the default stays.
import { isPlainObject, isStringList, readStored, readStoredInteger, readStoredJson } from '../storage';
import type { SidebarScope, WorkspaceState, WorkspaceTag } from './state.svelte';

/** A stored scope record in today's form (older records lack mode or selections). */
export function normalizeStoredScope(value: Record<string, unknown>): SidebarScope {
  const type = value.type as SidebarScope['type'] | undefined;
  const nodeId = typeof value.nodeId === 'string' ? value.nodeId : null;
  const mode: SidebarScope['mode'] =
    value.mode === 'workspace' || value.mode === 'follow_me' || value.mode === 'manual'
      ? value.mode
      : value.isPinned === false
        ? 'follow_me'
        : type === 'workspace'
          ? 'workspace'
          : 'manual';
  const stored = isPlainObject(value.manualSelections) ? value.manualSelections : null;
  const manualSelections = stored
    ? {
        pageIds: isStringList(stored.pageIds) ? stored.pageIds : [],
        folderIds: isStringList(stored.folderIds) ? stored.folderIds : [],
        tagIds: isStringList(stored.tagIds) ? stored.tagIds : [],
      }
    : {
        pageIds: type === 'page' && nodeId ? [nodeId] : [],
        folderIds: type === 'folder' && nodeId ? [nodeId] : [],
        tagIds: [],
      };
  const label = typeof value.label === 'string' && value.label && value.label !== 'Entire Workspace' ? value.label : 'Workspace';
  return {
    mode,
    type: type ?? (mode === 'workspace' ? 'workspace' : 'page'),
    nodeId,
    label,
    isPinned: typeof value.isPinned === 'boolean' ? value.isPinned : mode !== 'follow_me',
    manualSelections,
  };
}

export function loadStoredPreferences(state: WorkspaceState): void {
  // 1. Favourites and mirroring per workspace.
  const workspaceFavorites = readStoredJson('kestry_workspace_favorites');
  if (isPlainObject(workspaceFavorites)) state.workspaceFavorites = workspaceFavorites as Record<string, string[]>;
  const favorites = readStoredJson('kestry_favorites');
  if (isStringList(favorites)) state.favorites = favorites;

  // 3. Hidden pages and the air-gap mirror.
  const hidden = readStoredJson('kestry_hidden_pages');
  if (isStringList(hidden)) state.hiddenPages = hidden;

  // 9. Start-up and new pages.
  const behavior = readStored('kestry_startup_behavior');
  if (behavior === 'remember' || behavior === 'home' || behavior === 'timeout') state.startupBehavior = behavior;
  const timeout = readStoredInteger('kestry_startup_timeout_minutes');
  if (timeout !== null && timeout > 0) state.startupTimeoutMinutes = timeout;
  const location = readStored('kestry_new_page_location');
  state.newPageLocation =
    location === 'root' || location === 'active_folder' || location === 'specific_folder' ? location : 'active_folder';
  const specificFolder = readStored('kestry_new_page_specific_folder');
  if (specificFolder) state.newPageSpecificFolder = specificFolder;
  const expanded = readStoredJson('kestry_expanded_folders');
  if (isPlainObject(expanded)) state.expandedFolders = expanded as Record<string, boolean>;

  // 11. The assistant's scope.
  const scope = readStoredJson('kestry_sidebar_scope');
  if (isPlainObject(scope)) state.sidebarScope = normalizeStoredScope(scope);

  // 12. Tags.
  const tags = readStoredJson('kestry_workspace_tags');
  if (Array.isArray(tags) && tags.length > 0) state.workspaceTags = tags as WorkspaceTag[];
}
