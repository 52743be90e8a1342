// The main screen's keyboard shortcuts ("Ctrl" is Ctrl or Command), tested in order.

export type ShortcutAction =
  | 'toggleLeftSidebar'
  | 'toggleTools'
  | 'omnisearchCommands'
  | 'toggleOmnisearch'
  | 'omnisearchInPage'
  | 'newBlankTab'
  | 'print'
  | 'closeTab';

export interface ShortcutContext {
  /** The active path is not empty and not the home view. */
  onPage: boolean;
  /** The focused pane has an active tab. */
  hasActiveTab: boolean;
}

type Keys = Pick<KeyboardEvent, 'key' | 'code' | 'ctrlKey' | 'metaKey' | 'shiftKey' | 'altKey'>;

export function shortcutFor(event: Keys, context: ShortcutContext): ShortcutAction | null {
  if (!(event.ctrlKey || event.metaKey)) return null;
  const key = (event.key ?? '').toLowerCase();
  if (!event.altKey && (key === '\\' || (!event.shiftKey && event.code === 'Backslash'))) return 'toggleLeftSidebar';
  if (!event.altKey && (key === '/' || (!event.shiftKey && (event.code === 'Slash' || event.code === 'NumpadDivide')))) {
    return 'toggleTools';
  }
  if (key === 'l') return event.shiftKey ? 'omnisearchCommands' : 'toggleOmnisearch';
  if (key === 'f' && context.onPage) return 'omnisearchInPage';
  if (key === 't') return 'newBlankTab';
  if (key === 'p') return 'print';
  if (key === 'w' && context.hasActiveTab) return 'closeTab';
  return null;
}
