// Which editor's cursor is in a table, so the table tools can act on it. One instance for the
// whole program; the editor page of each pane reports to it.
import type { Editor } from '@tiptap/core';
import { isInTable as selectionInTable } from '@tiptap/pm/tables';

export class TableToolsService {
  isInTable = $state(false);
  activePane = $state('left');
  /** the editor last seen with its cursor in a table */
  private editor: Editor | null = null;

  /** Looks at the editor's selection: in a table, that editor and pane become the active ones. */
  updateFromEditor(editor: Editor | null | undefined, pane = 'left'): void {
    if (!editor || editor.isDestroyed || !selectionInTable(editor.state)) {
      this.isInTable = false;
      this.editor = null;
      return;
    }
    this.editor = editor;
    this.activePane = pane;
    this.isInTable = true;
  }

  /** Forgets the editor when it belongs to `pane` (or to any pane when none is given). */
  clear(pane?: string): void {
    if (pane !== undefined && pane !== this.activePane) return;
    this.isInTable = false;
    this.editor = null;
  }

  get activeEditor(): Editor | null {
    return this.editor && !this.editor.isDestroyed ? this.editor : null;
  }
}

export const tableTools = new TableToolsService();
