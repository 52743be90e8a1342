// The items of a dropdown menu: which are shown for a search text, which the arrow keys visit,
// which are selected, and the value that choosing one gives.
import type { Component } from 'svelte';

export type BadgeVariant = 'default' | 'accent' | 'success' | 'warning' | 'danger';

export interface MenuItemData {
  id: string;
  value?: string | number;
  label?: string;
  description?: string;
  icon?: Component<Record<string, unknown>> | string;
  iconColor?: string;
  shortcut?: string;
  badge?: string;
  badgeVariant?: BadgeVariant;
  disabled?: boolean;
  destructive?: boolean;
  type?: 'header' | 'divider';
  onClick?: (item: MenuItemData, event: Event) => void;
}

export type MenuValue = string | number | Array<string | number> | null | undefined;

export const itemKey = (item: MenuItemData) => item.value ?? item.id;

/**
 * An entry with an action of its own is a command, not a choice: choosing it runs the action
 * and leaves the menu's value as it was, so a command is never drawn as chosen ("Delete ✓").
 */
export const isCommand = (item: MenuItemData) => typeof item.onClick === 'function';

/**
 * Row menus (page tree, favourites): at least the small width, and as wide as their longest
 * entry with its shortcut, so that "Open in new tab" with "Alt+Click" is not cut.
 */
export const ROW_MENU_WIDTH = 'w-max min-w-48 max-w-96';

const isEntry = (item: MenuItemData) => item.type !== 'header' && item.type !== 'divider';

export function filterMenuItems(items: readonly MenuItemData[], search: string): MenuItemData[] {
  const text = search.trim().toLowerCase();
  if (!text) return [...items];
  return items.filter(
    (item) =>
      !isEntry(item) ||
      [item.label, item.description, item.value === undefined ? undefined : String(item.value)].some((field) =>
        (field ?? '').toLowerCase().includes(text),
      ),
  );
}

export function navigableItems(items: readonly MenuItemData[]): MenuItemData[] {
  return items.filter((item) => isEntry(item) && !item.disabled);
}

/** The highlight after an arrow key: down wraps to the first, up from none or the first to the last. */
export function moveHighlight(count: number, current: number, direction: 1 | -1): number {
  if (count === 0) return -1;
  if (direction === 1) return current < 0 || current >= count - 1 ? 0 : current + 1;
  return current <= 0 ? count - 1 : current - 1;
}

export function isItemSelected(item: MenuItemData, value: MenuValue, multiSelect: boolean): boolean {
  if (isCommand(item)) return false;
  const key = itemKey(item);
  if (multiSelect && Array.isArray(value)) return value.includes(key);
  return !Array.isArray(value) && value !== undefined && value !== null && value === key;
}

/** The menu's value after choosing an item (a command leaves it unchanged). */
export function chosenValue(item: MenuItemData, value: MenuValue, multiSelect: boolean): MenuValue {
  if (isCommand(item)) return value;
  const key = itemKey(item);
  if (!multiSelect) return key;
  const list = Array.isArray(value) ? value : [];
  return list.includes(key) ? list.filter((k) => k !== key) : [...list, key];
}
