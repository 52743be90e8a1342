import type { Node as PmNode } from '@tiptap/pm/model';
import { writeHtmlBlock } from './html-block';
import type { KestryMarkdownState } from './serializer-state';
import { ALIGNMENTS, VERTICAL_ALIGNMENTS, safeColour, safeKeyword } from './style-values';
import { tableStyleName } from '../schema/table';

function children(node: PmNode): PmNode[] {
  const out: PmNode[] = [];
  node.forEach((child) => out.push(child));
  return out;
}

// Attributes are judged by what would be written, so a value that is written as its default
// (an unknown style name, a colour that is not one) does not force the HTML form.
const plainTable = (a: PmNode['attrs']) =>
  tableStyleName(a.tableStyle) === 'default' && a.hasHeaderRow !== false && !a.hasHeaderCol && !a.hasBandedRows;

const plainCell = (a: PmNode['attrs']) =>
  Number(a.colspan ?? 1) === 1 &&
  Number(a.rowspan ?? 1) === 1 &&
  !(Array.isArray(a.colwidth) && a.colwidth.some((w) => Number(w) > 0)) &&
  safeKeyword(a.align, ALIGNMENTS, 'left') === 'left' &&
  safeKeyword(a.valign, VERTICAL_ALIGNMENTS, 'top') === 'top' &&
  safeColour(a.backgroundColor) === null;

/** A pipe table can hold the table: one header row, plain single-paragraph cells, default attributes. */
export function fitsPipeTable(table: PmNode): boolean {
  const rows = children(table);
  if (rows.length === 0 || !plainTable(table.attrs)) return false;
  return rows.every(
    (row, r) =>
      !row.attrs.isTotalRow &&
      children(row).every(
        (cell) =>
          (cell.type.name === 'tableHeader') === (r === 0) &&
          plainCell(cell.attrs) &&
          cell.childCount === 1 &&
          cell.firstChild!.type.name === 'paragraph' &&
          !(Number(cell.firstChild!.attrs.indent) > 0),
      ),
  );
}

/** Writes a table as a pipe table when it fits one, else as HTML. */
export function writeTable(state: KestryMarkdownState, node: PmNode, parent: PmNode): void {
  if (fitsPipeTable(node) && writePipeTable(state, node)) return;
  writeHtmlBlock(state, node, parent);
}

function writePipeTable(state: KestryMarkdownState, node: PmNode): boolean {
  const saved = { out: state.out, closed: state.closed };
  let fits = true;
  state.inTable = true;
  node.forEach((row, _offset, r) => {
    state.write('| ');
    row.forEach((cell, _o, c) => {
      if (c) state.write(' | ');
      const paragraph = cell.firstChild!;
      if (paragraph.childCount > 0) {
        const start = state.out.length;
        state.renderInline(paragraph);
        const written = state.out.slice(start);
        // a cell's text may hold "|" only escaped (inline code and HTML attributes cannot escape it)
        if (/(^|[^\\])(\\\\)*\|/.test(written)) fits = false;
        state.out = state.out.slice(0, start) + written.replace(/^[ \t]/, (ws) => (ws === '\t' ? '&#9;' : '&#32;'));
      }
    });
    state.write(' |');
    if (r === 0) {
      state.ensureNewLine();
      state.write(`| ${Array.from({ length: row.childCount }, () => '---').join(' | ')} |`);
    }
    if (r < node.childCount - 1) state.ensureNewLine();
  });
  state.inTable = false;
  if (!fits) {
    state.out = saved.out;
    state.closed = saved.closed;
    return false;
  }
  state.closeBlock(node);
  return true;
}
