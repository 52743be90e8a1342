// The Oskel panel's view of the workspace: the context source and the plan host, read from the
// store and the command client. Nothing here keeps state.
import { kestryAPI } from '$lib/client/kestry-api';
import type { EntityChange } from '$lib/planner/planner-caches.svelte';
import { manualScopePagePaths } from '$lib/scope/manual-scope';
import type { WorkspaceStore } from '$lib/workspace/workspace-store';
import type { ContextSource } from './assistant-context';
import { mentionCandidates, type MentionCandidate } from './mentions';
import type { PlanHost } from './plan-execution';

export type GenerateStream = (
  payload: Record<string, unknown>,
  onToken?: (token: string) => void,
  onDone?: () => void,
  onError?: (error: Error) => void,
) => Promise<unknown>;

export function contextSource(store: WorkspaceStore): ContextSource {
  return {
    sidebarScope: store.scope.sidebarScope,
    activePath: store.panes.activePath,
    tabs: store.panes.tabs,
    documents: store.notes.documents,
    manualScopePagePaths: () =>
      manualScopePagePaths(store.scope.sidebarScope.manualSelections, store.notes.documents, (id) => store.tags.findTag(id)),
  };
}

export const candidatesOf = (store: WorkspaceStore): MentionCandidate[] => mentionCandidates(Object.keys(store.notes.documents));

export function planHost(store: WorkspaceStore): PlanHost {
  return {
    createScopedTask: (task) => kestryAPI.createScopedTask(task),
    updateScopedTask: (task) => kestryAPI.updateScopedTask(task),
    createScopedEvent: (event) => kestryAPI.createScopedEvent(event),
    updateScopedEvent: (event) => kestryAPI.updateScopedEvent(event),
    createTag: (payload) => kestryAPI.createTag(payload),
    updateTag: (payload) => kestryAPI.updateTag(payload),
    deleteTag: (id) => kestryAPI.deleteTag(id),
    setItemTags: (itemId, itemType, tagIds) => kestryAPI.setItemTags(itemId, itemType, tagIds),
    readNote: (path) => kestryAPI.readNote(path),
    saveNote: (path, content) => kestryAPI.saveNote(path, content),
    cachedContent: (path) => store.notes.documents[path]?.content ?? undefined,
    updateDocument: (path, changes) => store.notes.updateDocument(path, changes),
    activePath: () => store.panes.activePath.join('/'),
    candidatePaths: () => candidatesOf(store),
    renameFile: (oldPath, newPath) => store.pages.renameFile(oldPath, newPath),
    createFile: (path, isFolder, content) => store.pages.createFile(path, isFolder, content),
    getUniqueNewPagePath: (title) => store.newPages.getUniqueNewPagePath(title),
    refreshTree: () => store.pages.refreshTree(),
    loadTagsFromDb: () => store.tags.loadTagsFromDb(),
    notifyTaskUpdated: (record) => store.planner.notifyTaskUpdated(record as unknown as EntityChange),
    notifyEventUpdated: (record) => store.planner.notifyEventUpdated(record as unknown as EntityChange),
    delegateToToval: (request) => store.dialogs.delegateToToval(request),
    setSearchQuery: (query) => (store.tree.searchQuery = query),
    openPath: (path) => store.panes.openPath(path.split('/').filter(Boolean)),
  };
}
