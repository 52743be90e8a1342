// What a key does while one of the editor's trigger menus is open. A key that is not consumed
// also reaches the editor, so the typed query stays in the page.
export type MenuKind = 'slash' | 'entity' | 'tag' | 'link';

export type MenuAction =
  | 'next'
  | 'previous'
  | 'first'
  | 'last'
  | 'pageDown'
  | 'pageUp'
  | 'choose'
  | 'close'
  | 'shorten'
  | 'append'
  | 'none';

export interface KeyLike {
  key: string;
  ctrlKey?: boolean;
  metaKey?: boolean;
  altKey?: boolean;
}

export interface KeyOutcome {
  action: MenuAction;
  consumed: boolean;
}

const TRIGGER: Partial<Record<MenuKind, string>> = { slash: '/', entity: '@' };

const outcome = (action: MenuAction, consumed = false): KeyOutcome => ({ action, consumed });

export const isPrintable = (event: KeyLike) => event.key.length === 1 && !event.ctrlKey && !event.metaKey && !event.altKey;

export function menuKey(kind: MenuKind, event: KeyLike): KeyOutcome {
  const { key } = event;
  if (key === 'ArrowDown') return outcome('next', true);
  if (key === 'ArrowUp') return outcome('previous', true);
  // choosing consumes the key everywhere: an Enter reaching the editor would split the line
  // the chosen block has just been put in
  if (key === 'Enter' || key === 'Tab') return outcome('choose', true);
  if (key === 'Escape') return outcome('close', kind === 'slash' || kind === 'link');
  if (key === 'Backspace') return outcome('shorten');
  if (kind === 'slash') {
    if (key === 'Home') return outcome('first');
    if (key === 'End') return outcome('last');
    if (key === 'PageDown') return outcome('pageDown');
    if (key === 'PageUp') return outcome('pageUp');
    if (key === 'ArrowLeft' || key === 'ArrowRight') return outcome('close');
  }
  if (key === ' ' && (kind === 'entity' || kind === 'tag')) return outcome('close');
  if (key === ']' && kind === 'link') return outcome('close');
  if (TRIGGER[kind] === key) return outcome('close');
  if (isPrintable(event)) return outcome('append');
  return outcome('none');
}

/** The highlight after a moving action over `count` rows. */
export function movedHighlight(action: MenuAction, index: number, count: number): number {
  if (count <= 0) return 0;
  switch (action) {
    case 'next':
      return (index + 1) % count;
    case 'previous':
      return (index - 1 + count) % count;
    case 'first':
      return 0;
    case 'last':
      return count - 1;
    case 'pageDown':
      return Math.min(count - 1, index + 5);
    case 'pageUp':
      return Math.max(0, index - 5);
    default:
      return index;
  }
}

/**
 * The task and event search's highlight: -1 is the search field, -2 the create row, 0 and up
 * the results.
 */
export function searchHighlight(key: 'ArrowDown' | 'ArrowUp', index: number, results: number): number {
  if (key === 'ArrowDown') {
    if (index === -1) return results > 0 ? 0 : -2;
    if (index === -2) return results > 0 ? 0 : -1;
    return index + 1 < results ? index + 1 : -2;
  }
  if (index === -1) return -2;
  if (index === -2) return results > 0 ? results - 1 : -1;
  if (index === 0) return -1;
  return index - 1;
}
