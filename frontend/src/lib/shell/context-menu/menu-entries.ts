// The application menu's entries for an area, from the state of the workspace. An entry whose
// dialog or panel this build cannot show stays in its place, disabled.
import type { MenuItemData } from '../controls/menu-items';
import type { MenuArea } from './menu-area';

export type EntryId =
  | 'cut'
  | 'copy'
  | 'paste'
  | 'undo'
  | 'redo'
  | 'selectAll'
  | 'bold'
  | 'italic'
  | 'underline'
  | 'inlineCode'
  | 'insertImage'
  | 'print'
  | 'splitView'
  | 'newPage'
  | 'newWorkspace'
  | 'sortAZ'
  | 'collapseFolders'
  | 'toggleSidebar'
  | 'toggleTools'
  | 'settings'
  | 'lock'
  | 'newTab'
  | 'closeAllTabs'
  | 'closeOtherTabs';

export interface MenuEntry extends MenuItemData {
  id: EntryId | 'rule';
}

export interface MenuState {
  /** text is selected in the field or the editor under the pointer */
  hasSelection: boolean;
  /** an editor is under the pointer to run the text entries on */
  hasEditor: boolean;
  isSorted: boolean;
  isLeftSidebarCollapsed: boolean;
  isToolsOpen: boolean;
  isSplit: boolean;
  tabCount: number;
  vaultSetUp: boolean;
  /** what this build can open */
  can: { print: boolean; settings: boolean; images: boolean; tools: boolean; lock: boolean; newWorkspace: boolean };
}

const RULE: MenuEntry = { id: 'rule', type: 'divider' };

export function menuEntries(area: MenuArea, state: MenuState): MenuEntry[] {
  const { can } = state;
  const noEditor = !state.hasEditor;
  const entry = (id: EntryId, label: string, extra: Partial<MenuEntry> = {}): MenuEntry => ({ id, label, ...extra });
  const settings = entry('settings', 'Settings', { disabled: !can.settings });
  const lock = state.vaultSetUp ? [entry('lock', 'Lock Workspace', { disabled: !can.lock })] : [];
  const print = entry('print', 'Print / Export...', { shortcut: 'Ctrl+P', disabled: !can.print });
  const split = entry('splitView', state.isSplit ? 'Close Split View' : 'Split View', state.isSplit ? { badge: 'Active', badgeVariant: 'accent' } : {});
  const newPage = entry('newPage', 'New Page', { badge: 'Page' });
  const tools = (show: string, hide: string) =>
    entry('toggleTools', state.isToolsOpen ? hide : show, { shortcut: 'Ctrl+/', disabled: !can.tools });

  switch (area) {
    case 'sidebar-left':
      return [
        newPage,
        entry('newWorkspace', 'New Workspace...', { badge: 'Folder', disabled: !can.newWorkspace }),
        RULE,
        entry('sortAZ', 'Sort A-Z', state.isSorted ? { badge: 'Active', badgeVariant: 'accent' } : {}),
        entry('collapseFolders', 'Collapse Folders'),
        entry('toggleSidebar', state.isLeftSidebarCollapsed ? 'Show Sidebar' : 'Collapse Sidebar', { shortcut: 'Ctrl+\\' }),
        RULE,
        settings,
        ...lock,
      ];
    case 'sidebar-right':
      return [tools('Show Tools', 'Hide Tools'), RULE, settings, ...lock];
    case 'page-editor':
      if (state.hasSelection) {
        return [
          entry('cut', 'Cut', { shortcut: 'Ctrl+X', disabled: noEditor }),
          entry('copy', 'Copy', { shortcut: 'Ctrl+C', disabled: noEditor }),
          entry('paste', 'Paste', { shortcut: 'Ctrl+V', disabled: noEditor }),
          RULE,
          entry('bold', 'Bold', { shortcut: 'Ctrl+B', disabled: noEditor }),
          entry('italic', 'Italic', { shortcut: 'Ctrl+I', disabled: noEditor }),
          entry('underline', 'Underline', { shortcut: 'Ctrl+U', disabled: noEditor }),
          entry('inlineCode', 'Inline Code', { shortcut: '`code`', disabled: noEditor }),
          RULE,
          print,
        ];
      }
      return [
        entry('undo', 'Undo', { shortcut: 'Ctrl+Z', disabled: noEditor }),
        entry('redo', 'Redo', { shortcut: 'Ctrl+Y', disabled: noEditor }),
        RULE,
        entry('paste', 'Paste', { shortcut: 'Ctrl+V', disabled: noEditor }),
        entry('selectAll', 'Select All', { shortcut: 'Ctrl+A', disabled: noEditor }),
        RULE,
        entry('insertImage', 'Insert Image...', { disabled: noEditor || !can.images }),
        RULE,
        split,
        print,
      ];
    case 'tracker':
      return [split, print, RULE, settings];
    case 'tabs-header':
      return [
        entry('newTab', 'New Tab', { shortcut: 'Ctrl+T' }),
        RULE,
        split,
        entry('closeAllTabs', 'Close All Tabs'),
        ...(state.tabCount > 1 ? [entry('closeOtherTabs', 'Close Other Tabs')] : []),
      ];
    case 'home':
      return [
        newPage,
        RULE,
        entry('toggleSidebar', state.isLeftSidebarCollapsed ? 'Show Left Sidebar' : 'Hide Left Sidebar', { shortcut: 'Ctrl+\\' }),
        tools('Show Tools', 'Hide Tools'),
        RULE,
        settings,
        ...lock,
      ];
    case 'input':
      return [
        entry('undo', 'Undo', { shortcut: 'Ctrl+Z' }),
        RULE,
        entry('cut', 'Cut', { shortcut: 'Ctrl+X', disabled: !state.hasSelection }),
        entry('copy', 'Copy', { shortcut: 'Ctrl+C', disabled: !state.hasSelection }),
        entry('paste', 'Paste', { shortcut: 'Ctrl+V' }),
        entry('selectAll', 'Select All', { shortcut: 'Ctrl+A' }),
      ];
    case 'general':
      return [settings, ...lock];
  }
}
