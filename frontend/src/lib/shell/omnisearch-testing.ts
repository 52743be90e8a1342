// Test helper: an omnisearch host over plain lists, with every action recorded.
import type { OmnisearchHost } from './omnisearch.svelte';

export function fakeSearchHost(over: Partial<OmnisearchHost> = {}): OmnisearchHost & { calls: string[] } {
  const calls: string[] = [];
  const note = (name: string) => (...args: unknown[]) => {
    calls.push(args.length ? `${name} ${JSON.stringify(args)}` : name);
  };
  return {
    calls,
    canOpenPalette: () => true,
    activePath: () => [],
    scopeTree: () => [],
    documents: () => ({}),
    tasks: () => [],
    events: () => [],
    tags: () => [],
    tagUsage: () => 0,
    openPath: note('openPath'),
    openInSplit: note('openInSplit'),
    isToolsOpen: () => false,
    canToggleTools: () => false,
    toggleTools: note('toggleTools'),
    goCalendar: note('goCalendar'),
    toggleLeftSidebar: note('toggleLeftSidebar'),
    toggleSplit: note('toggleSplit'),
    toggleTheme: note('toggleTheme'),
    createNoteQuick: async () => calls.push('createNoteQuick'),
    createFolderQuick: async () => calls.push('createFolderQuick'),
    isNetworkCut: () => false,
    setIsNetworkCut: note('setIsNetworkCut'),
    canOpen: () => false,
    openPrint: note('openPrint'),
    openImages: note('openImages'),
    openSettings: note('openSettings'),
    writeClipboard: async (text) => void calls.push(`clipboard ${text}`),
    later: note('later'),
    loadScopedData: async () => void calls.push('loadScopedData'),
    scopeTreeLanded: async () => {},
    updateTaskStatus: async (id, status) => (calls.push(`update ${id} ${status}`), true),
    notifyTaskUpdated: note('notify'),
    createPage: async (title) => void calls.push(`createPage ${title}`),
    ...over,
  };
}
