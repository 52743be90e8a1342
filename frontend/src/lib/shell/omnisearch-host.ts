// The workspace as the omnisearch reads and drives it.
import { kestryAPI } from '$lib/client/kestry-api';
import { scopeNodesOf } from '$lib/search/search-index';
import { workspace } from '$lib/workspace';
import { chooseMode } from './theme-controller';
import { systemClipboard, writeClipboard } from './context-menu/text-clipboard';
import type { OmnisearchHost } from './omnisearch.svelte';

const JUMP_DELAY_MS = 150;

export function workspaceSearchHost(): OmnisearchHost {
  const { panes, planner, notes, tags, layout, dialogs, settings, pages, newPages } = workspace;
  return {
    canOpenPalette: () => dialogs.canOpen('OmnisearchModal'),
    activePath: () => panes.activePath,
    scopeTree: () => (planner.hasScopeTree ? planner.scopeTree : (void planner.wantScopeTree(), scopeNodesOf(workspace.tree.entries))),
    scopeTreeLanded: () => planner.wantScopeTree(),
    documents: () => notes.documents,
    tasks: () => planner.scopedTasks,
    events: () => planner.scopedEvents,
    tags: () => tags.getAllTags(),
    tagUsage: (name) => tags.getTagUsage(name).total,
    openPath: (parts) => panes.openPath(parts, true),
    openInSplit: (parts) => {
      if (!panes.isSplit) panes.isSplit = true;
      panes.focusedPane = 'right';
      panes.openPath(parts, true);
    },
    isToolsOpen: () => layout.isToolsOpen,
    canToggleTools: () => layout.hasToolsPanel,
    toggleTools: () => layout.toggleTools(),
    goCalendar: () => panes.goCalendar(),
    toggleLeftSidebar: () => layout.toggleLeftSidebar(),
    toggleSplit: () => panes.toggleSplit(),
    toggleTheme: () => chooseMode(document.documentElement.classList.contains('dark') ? 'light' : 'dark'),
    createNoteQuick: () => pages.createNoteQuick(),
    createFolderQuick: () => pages.createFolderQuick(),
    isNetworkCut: () => settings.isNetworkCut,
    setIsNetworkCut: (on) => void settings.setIsNetworkCut(on),
    canOpen: (name) => dialogs.canOpen(name),
    openPrint: () => dialogs.openPrintModal(),
    openImages: () => dialogs.openImageModal(),
    openSettings: () => dialogs.openSettings(),
    writeClipboard: async (text) => {
      await writeClipboard(systemClipboard(), text);
    },
    later: (name, detail) => setTimeout(() => window.dispatchEvent(new CustomEvent(name, { detail })), JUMP_DELAY_MS),
    loadScopedData: () => planner.loadScopedData(),
    updateTaskStatus: (id, status) => kestryAPI.updateScopedTask({ id, status }),
    notifyTaskUpdated: (change) => planner.notifyTaskUpdated(change),
    createPage: async (title: string) => {
      await pages.createFile(newPages.getUniqueNewPagePath(title), false);
    },
  };
}
