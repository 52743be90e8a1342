// One plugin for the editor's trigger menus ("/", "@", "#" and "[["). It sees keys before the
// note's own keys: while a menu is open the arrows, Enter and Escape steer the menu, and the
// characters typed after the trigger go into the page as usual and become the menu's query.
import { Extension, type Editor } from '@tiptap/core';
import { Plugin, PluginKey } from '@tiptap/pm/state';
import type { EditorView } from '@tiptap/pm/view';
import { menuKey, movedHighlight, type MenuKind } from './menu-keys';
import { entityPlace, listPlace, type Box } from './menu-place';
import type { MenuRow } from './menu-rows';
import type { TriggerMenu } from './trigger-menu.svelte';
import { menuOpening } from './trigger-open';

export interface TriggerMenusOptions {
  menu: TriggerMenu | null;
  /** a row was chosen (Enter, Tab or a click) */
  choose(editor: Editor, menu: TriggerMenu, row: MenuRow): void;
  /** "@" over selected text */
  convertSelection(editor: Editor): void;
  /** the scroll area the lists are kept inside */
  area(): HTMLElement | null;
}

function cursorBox(view: EditorView, pos: number): Box | null {
  try {
    const { top, bottom, left } = view.coordsAtPos(pos);
    return Number.isFinite(top) && (top !== 0 || bottom !== 0) ? { top, bottom, left } : null;
  } catch {
    return null;
  }
}

/** Where the list of `kind` goes for a trigger at `pos`. */
export function placeFor(view: EditorView, kind: MenuKind, pos: number, area: HTMLElement | null) {
  const rect = area?.getBoundingClientRect() ?? { top: 0, left: 0, width: window.innerWidth, height: window.innerHeight };
  const box = cursorBox(view, pos);
  return (kind === 'entity' ? entityPlace : listPlace)(box, rect, window.innerHeight);
}

export const triggerMenusKey = new PluginKey('triggerMenus');

export const TriggerMenus = Extension.create<TriggerMenusOptions>({
  name: 'triggerMenus',
  // before the note's own keys
  priority: 1100,

  addOptions() {
    return { menu: null, choose: () => {}, convertSelection: () => {}, area: () => null };
  },

  addProseMirrorPlugins() {
    const { editor, options } = this;
    const menu = options.menu;
    if (!menu) return [];

    function steer(event: KeyboardEvent): boolean {
      const kind = menu!.kind!;
      // the task and event search has its own field and keys
      if (kind === 'entity' && menu!.mode !== 'root') return false;
      const { action, consumed } = menuKey(kind, event);
      switch (action) {
        case 'choose': {
          const row = menu!.highlighted;
          if (row) options.choose(editor, menu!, row);
          else menu!.close();
          break;
        }
        case 'close':
          menu!.close();
          break;
        case 'shorten':
          if (!menu!.query) menu!.close();
          else {
            menu!.query = menu!.query.slice(0, -1);
            menu!.index = 0;
          }
          break;
        case 'append':
          menu!.query += event.key;
          menu!.index = 0;
          break;
        case 'none':
          break;
        default:
          menu!.index = movedHighlight(action, menu!.index, menu!.rows.length);
      }
      return consumed;
    }

    return [
      new Plugin({
        key: triggerMenusKey,
        props: {
          handleKeyDown(view, event) {
            if (menu.kind) return steer(event);
            const opening = menuOpening(view.state, event);
            if (!opening) return false;
            if (opening.kind === 'entity-selection') {
              options.convertSelection(editor);
              return true;
            }
            const at = view.state.selection.from;
            menu.open(opening.kind, opening.anchor, placeFor(view, opening.kind, at, options.area()));
            return false;
          },
        },
        view: () => ({
          update(view) {
            if (!menu.kind || menu.anchor === null) return;
            const { head } = view.state.selection;
            if (head <= menu.anchor || menu.anchor > view.state.doc.content.size) menu.close();
          },
          destroy: () => menu.close(),
        }),
      }),
    ];
  },
});
