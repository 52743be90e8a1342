// Which editor's cursor is in a table, what the selection there holds, and every command of the
// table tools. One instance for the whole program; the editor page of each pane reports to it.
import type { Editor } from '@tiptap/core';
import type { Node as PmNode } from '@tiptap/pm/model';
import { TextSelection, type Selection } from '@tiptap/pm/state';
import { CellSelection, isInTable as selectionInTable, selectedRect, TableMap } from '@tiptap/pm/tables';
import {
  EMPTY_STATS,
  SPAN_REFUSAL,
  TOTAL_SHADING,
  columnStats,
  isTotalText,
  sortedOrder,
  totalRow,
  type ColumnStats,
} from './table-data';

interface TableAt {
  table: PmNode;
  /** position of the table node */
  pos: number;
  /** position of its content (the first row) */
  start: number;
  map: TableMap;
  left: number;
}

const isHeaderCell = (cell: PmNode | null | undefined) => cell?.type.name === 'tableHeader';

/** The cells of a grid column, each once (a cell spanning rows is met once), from row `from` to `to`. */
function columnCells(found: Pick<TableAt, 'table' | 'map'>, column: number, from: number, to: number): PmNode[] {
  const seen = new Set<number>();
  const cells: PmNode[] = [];
  for (let row = from; row < to; row++) {
    const at = found.map.map[row * found.map.width + column];
    if (seen.has(at)) continue;
    seen.add(at);
    const cell = found.table.nodeAt(at);
    if (cell) cells.push(cell);
  }
  return cells;
}

/** Where a column's statistics are read: the body rows `from`..`to` of one column of a table. */
interface StatsSource {
  table: PmNode;
  map: TableMap;
  column: number;
  from: number;
  to: number;
}

const sameSource = (a: StatsSource | null, b: StatsSource) =>
  !!a && a.table === b.table && a.column === b.column && a.from === b.from && a.to === b.to;

const hasTotal = (table: PmNode) => {
  const last = table.lastChild;
  return !!last && (last.attrs.isTotalRow === true || isTotalText(last.textContent));
};

export class TableToolsService {
  isInTable = $state(false);
  activePane = $state('left');
  rows = $state(0);
  cols = $state(0);
  currentRow = $state(1);
  currentCol = $state(1);
  hasHeaderRow = $state(true);
  hasHeaderCol = $state(false);
  hasTotalRow = $state(false);
  tableStyle = $state('default');
  currentCellAlign = $state('left');
  currentCellValign = $state('top');
  currentCellShading = $state<string | null>(null);
  selectedCellCount = $state(1);
  canMerge = $state(false);
  canSplit = $state(false);
  /** why the last command did nothing, for the widget to say */
  notice = $state<string | null>(null);
  /** the editor last seen with its cursor in a table */
  private editor: Editor | null = null;
  /** the document and selection last inspected: the page reports one change several times */
  private seen: { doc: PmNode; selection: Selection } | null = null;
  private statsSource = $state.raw<StatsSource | null>(null);
  /** the statistics already counted for the columns of the last table read */
  private counted: { table: PmNode; columns: Map<string, ColumnStats> } | null = null;
  /** Counted only when something shows them: a cursor move must not read a whole column. */
  readonly columnStats: ColumnStats = $derived(this.statsSource ? this.statsOf(this.statsSource) : EMPTY_STATS);

  /** Looks at the editor's selection: in a table, that editor and pane become the active ones. */
  updateFromEditor(editor: Editor | null | undefined, pane = 'left'): void {
    if (editor && !editor.isDestroyed && editor === this.editor && pane === this.activePane && this.isUnchanged(editor)) return;
    this.seen = null;
    if (!editor || editor.isDestroyed || !selectionInTable(editor.state)) {
      this.isInTable = false;
      this.editor = null;
      return;
    }
    if (this.editor !== editor) this.notice = null;
    this.editor = editor;
    this.activePane = pane;
    this.isInTable = true;
    try {
      const rect = selectedRect(editor.state);
      const { map, table } = rect;
      this.rows = map.height;
      this.cols = map.width;
      this.currentRow = rect.top + 1;
      this.currentCol = rect.left + 1;
      this.selectedCellCount = (rect.bottom - rect.top) * (rect.right - rect.left);
      // Asking the editor runs the command on a copy of the state: only where it can answer yes.
      const cells = editor.state.selection instanceof CellSelection;
      const cursorCell = table.nodeAt(map.map[rect.top * map.width + rect.left]);
      const spans = Number(cursorCell?.attrs.colspan) > 1 || Number(cursorCell?.attrs.rowspan) > 1;
      this.canMerge = cells && editor.can().mergeCells();
      this.canSplit = (cells || spans) && editor.can().splitCell();
      this.tableStyle = typeof table.attrs.tableStyle === 'string' ? table.attrs.tableStyle : 'default';
      // The cells say whether there is a header row: the editor's toggle changes them, not the flag.
      const header = isHeaderCell(table.firstChild?.firstChild);
      this.hasHeaderRow = header;
      this.hasHeaderCol = table.attrs.hasHeaderCol === true;
      const total = hasTotal(table);
      this.hasTotalRow = total;
      const cell = cursorCell;
      this.currentCellAlign = typeof cell?.attrs.align === 'string' ? cell.attrs.align : 'left';
      this.currentCellValign = typeof cell?.attrs.valign === 'string' ? cell.attrs.valign : 'top';
      this.currentCellShading = typeof cell?.attrs.backgroundColor === 'string' ? cell.attrs.backgroundColor : null;
      const source = { table, map, column: rect.left, from: header ? 1 : 0, to: map.height - (total ? 1 : 0) };
      if (!sameSource(this.statsSource, source)) this.statsSource = source;
      this.seen = { doc: editor.state.doc, selection: editor.state.selection };
    } catch (error) {
      console.warn('Table inspection warning:', error);
    }
  }

  private isUnchanged(editor: Editor): boolean {
    const { doc, selection } = editor.state;
    return !!this.seen && this.seen.doc === doc && this.seen.selection.eq(selection);
  }

  private statsOf(source: StatsSource): ColumnStats {
    if (this.counted?.table !== source.table) this.counted = { table: source.table, columns: new Map() };
    const key = `${source.column}:${source.from}:${source.to}`;
    let stats = this.counted.columns.get(key);
    if (stats) return stats;
    try {
      stats = columnStats(columnCells(source, source.column, source.from, source.to).map((c) => c.textContent));
    } catch (error) {
      console.warn('Table inspection warning:', error);
      return EMPTY_STATS;
    }
    this.counted.columns.set(key, stats);
    return stats;
  }

  /** Forgets the editor when it belongs to `pane` (or to any pane when none is given). */
  clear(pane?: string): void {
    if (pane !== undefined && pane !== this.activePane) return;
    this.isInTable = false;
    this.editor = null;
    this.seen = null;
  }

  get activeEditor(): Editor | null {
    return this.editor && !this.editor.isDestroyed ? this.editor : null;
  }

  insertTable({ rows = 3, cols = 3, withHeaderRow = true }: { rows?: number; cols?: number; withHeaderRow?: boolean } = {}): void {
    const editor = this.activeEditor;
    if (!editor) {
      window.dispatchEvent(new CustomEvent('kestry-insert-table', { detail: { rows, cols, withHeaderRow } }));
      return;
    }
    this.run((e) => e.chain().focus().insertTable({ rows, cols, withHeaderRow }).run());
  }

  addRowAbove = () => this.run((e) => e.chain().focus().addRowBefore().run());
  addRowBelow = () => this.run((e) => e.chain().focus().addRowAfter().run());
  deleteRow = () => this.run((e) => e.chain().focus().deleteRow().run());
  addColumnLeft = () => this.run((e) => e.chain().focus().addColumnBefore().run());
  addColumnRight = () => this.run((e) => e.chain().focus().addColumnAfter().run());
  deleteColumn = () => this.run((e) => e.chain().focus().deleteColumn().run());
  mergeCells = () => this.run((e) => e.chain().focus().mergeCells().run());
  splitCell = () => this.run((e) => e.chain().focus().splitCell().run());
  toggleHeaderRow = () => this.run((e) => e.chain().focus().toggleHeaderRow().run());

  toggleHeaderColumn(): void {
    const before = this.hasHeaderCol;
    this.run((e) => {
      e.chain().focus().toggleHeaderColumn().run();
      try {
        const found = this.tableAt(e);
        if (found) e.view.dispatch(e.state.tr.setNodeAttribute(found.pos, 'hasHeaderCol', !before));
      } catch {
        // the cells changed; the flag only follows them
      }
    });
  }

  setTableStyle(style: string): void {
    this.run((e) => {
      const found = this.tableAt(e);
      if (!found) return;
      const attrs = { ...found.table.attrs, tableStyle: style, hasBandedRows: style === 'banded' };
      e.view.dispatch(e.state.tr.setNodeMarkup(found.pos, undefined, attrs));
      this.tableStyle = style;
    }, 'Set table style failed:');
  }

  setCellAlign = (align: string) =>
    this.run((e) => e.chain().focus().setCellAttribute('align', align).run(), 'Set cell alignment failed:');
  setCellValign = (valign: string) =>
    this.run((e) => e.chain().focus().setCellAttribute('valign', valign).run(), 'Set cell vertical alignment failed:');
  setCellShading = (colour: string | null) =>
    this.run((e) => e.chain().focus().setCellAttribute('backgroundColor', colour).run(), 'Set cell shading failed:');

  sortColumn(direction: 'asc' | 'desc'): void {
    this.run((e) => {
      const found = this.tableAt(e);
      if (!found) return;
      const { table, map } = found;
      // Rows are moved whole: a cell spanning rows would be torn apart.
      let spans = false;
      table.forEach((row) => row.forEach((cell) => void (spans ||= Number(cell.attrs.rowspan) > 1)));
      if (spans) {
        this.notice = SPAN_REFUSAL;
        return;
      }
      const header = isHeaderCell(table.firstChild?.firstChild);
      const total = hasTotal(table);
      const rows: PmNode[] = [];
      table.forEach((row) => rows.push(row));
      const first = header ? 1 : 0;
      const end = rows.length - (total ? 1 : 0);
      if (end - first < 2) return;
      const keys = columnCells(found, found.left, first, end).map((cell) => cell.textContent);
      if (keys.length !== end - first || map.height !== rows.length) return;
      const body = sortedOrder(keys, direction).map((i) => rows[first + i]);
      const sorted = table.type.create(table.attrs, [...rows.slice(0, first), ...body, ...rows.slice(end)]);
      // The rows only change places, so the cursor's old position is still inside the table.
      const at = e.state.selection.from;
      const tr = e.state.tr.replaceWith(found.pos, found.pos + table.nodeSize, sorted);
      e.view.dispatch(tr.setSelection(TextSelection.near(tr.doc.resolve(Math.min(at, tr.doc.content.size)))));
      this.notice = null;
    }, 'Sort column failed:');
  }

  toggleTotalRow(): void {
    this.run((e) => {
      const found = this.tableAt(e);
      if (!found) return;
      const { table, map } = found;
      if (hasTotal(table)) {
        const last = table.lastChild!;
        const from = found.pos + table.nodeSize - 1 - last.nodeSize;
        e.view.dispatch(e.state.tr.delete(from, from + last.nodeSize));
        return;
      }
      const first = isHeaderCell(table.firstChild?.firstChild) ? 1 : 0;
      const columns = Array.from({ length: map.width }, (_, c) =>
        columnCells(found, c, first, map.height).map((cell) => cell.textContent),
      );
      const { schema } = e.state;
      const cells = totalRow(columns).map(({ text, align }) =>
        schema.nodes.tableCell.create(
          { align, backgroundColor: TOTAL_SHADING },
          schema.nodes.paragraph.create(null, text ? schema.text(text) : null),
        ),
      );
      const row = schema.nodes.tableRow.create({ isTotalRow: true }, cells);
      e.view.dispatch(e.state.tr.insert(found.pos + table.nodeSize - 1, row));
    }, 'Toggle total row failed:');
  }

  /** Runs a command on the live editor, then puts the focus back and looks at it again. */
  private run(command: (editor: Editor) => unknown, failure?: string): void {
    const editor = this.activeEditor;
    if (!editor) return;
    try {
      command(editor);
    } catch (error) {
      if (!failure) throw error;
      console.error(failure, error);
    }
    if (editor.isDestroyed) return;
    editor.commands.focus();
    this.updateFromEditor(editor, this.activePane);
  }

  private tableAt(editor: Editor): TableAt | null {
    if (!selectionInTable(editor.state)) return null;
    const rect = selectedRect(editor.state);
    return { table: rect.table, pos: rect.tableStart - 1, start: rect.tableStart, map: rect.map, left: rect.left };
  }
}

export const tableTools = new TableToolsService();
