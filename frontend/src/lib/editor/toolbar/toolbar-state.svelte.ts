// The floating toolbar's state: which menu is open, the page editor's width, and the marks and
// blocks at the selection that light its buttons.
import type { Editor } from '@tiptap/core';
import type { ToolbarMenu } from './toolbar-items';

export class ToolbarState {
  openMenu = $state<ToolbarMenu | null>(null);
  /** the columns list unfolded inside "More" */
  columnsInMore = $state(false);
  width = $state(Number.POSITIVE_INFINITY);
  active = $state<ReadonlySet<string>>(new Set());
  /** the heading level at the selection, 0 outside headings */
  headingLevel = $state(0);

  constructor(private readonly watched: readonly string[]) {}

  toggle(menu: ToolbarMenu): void {
    this.columnsInMore = false;
    this.openMenu = this.openMenu === menu ? null : menu;
  }

  close(): void {
    this.openMenu = null;
    this.columnsInMore = false;
  }

  /** Reads the selection again; state is only written when it changed, so typing redraws nothing. */
  refresh(editor: Editor): void {
    if (editor.isDestroyed) return;
    const now = this.watched.filter((name) => editor.isActive(name));
    if (now.length !== this.active.size || now.some((name) => !this.active.has(name))) this.active = new Set(now);
    const { parent } = editor.state.selection.$from;
    const level = parent.type.name === 'heading' ? Number(parent.attrs.level) || 0 : 0;
    if (level !== this.headingLevel) this.headingLevel = level;
  }
}
