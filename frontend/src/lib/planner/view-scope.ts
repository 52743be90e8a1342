// The scope, tag filter and followed page of the planner views, read from the workspace.
import type { WorkspaceStore } from '$lib/workspace/workspace-store';
import { manualScopePagePaths } from '$lib/scope/manual-scope';
import { followedPage, hasActiveTag, inScope, type Item, type ScopeView } from './planner-filters';
import type { WidgetScope } from './widgets/event-rows';

export function viewFollowedPage(store: WorkspaceStore): string | null {
  return followedPage(store.panes.isSplit, store.panes.activePath, store.panes.activePathRight);
}

export function viewScope(store: WorkspaceStore, keepsUnlinked: boolean): ScopeView {
  const scope = store.scope.sidebarScope;
  const mode = scope.mode ?? 'workspace';
  return {
    mode,
    followed: mode === 'follow_me' ? viewFollowedPage(store) : null,
    manualPaths:
      mode === 'manual'
        ? manualScopePagePaths(scope.manualSelections, store.notes.documents, (id) => store.tags.findTag(id))
        : [],
    keepsUnlinked,
  };
}

/** Whether an item passes the scope and the sidebar's tag filter. */
export function passesViewFilters(store: WorkspaceStore, scope: ScopeView, item: Item): boolean {
  return (
    inScope(item.nodeId, scope) &&
    hasActiveTag(item.tags, store.tags.activeTagFilter, (value) => store.tags.findTag(value))
  );
}

/** The scope as the tools panel's widgets read it: they follow the primary pane. */
export function widgetScope(store: WorkspaceStore): WidgetScope {
  const scope = store.scope.sidebarScope;
  const mode = scope.mode ?? 'workspace';
  return {
    mode,
    activePath: store.panes.activePath.join('/'),
    manualPaths:
      mode === 'manual'
        ? manualScopePagePaths(scope.manualSelections, store.notes.documents, (id) => store.tags.findTag(id))
        : [],
  };
}
