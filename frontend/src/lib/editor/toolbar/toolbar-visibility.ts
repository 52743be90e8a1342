// Where the floating toolbar shows: with split view off, when no other pane shows a page, or in
// the focused pane, so that two pages side by side do not both carry one.
import { shownTab, type PaneLeaf } from '$lib/panes/split-tree.svelte';
import { isPageTab } from '$lib/panes/tab-paths';
import { isFocusedPane, type PaneFocus } from '../page/page-rules';

export interface ToolbarPanes extends PaneFocus {
  readonly isSplit: boolean;
  readonly splitTree: PaneFocus['splitTree'] & { readonly leaves: readonly PaneLeaf[] };
}

export function toolbarShown(panes: ToolbarPanes, pane: string): boolean {
  if (!panes.isSplit) return true;
  const pages = panes.splitTree.leaves.filter((leaf) => {
    const tab = shownTab(leaf);
    return tab !== null && isPageTab(tab);
  });
  return pages.length <= 1 || isFocusedPane(panes, pane);
}
