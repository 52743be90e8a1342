import { mergeAttributes } from '@tiptap/core';
import { Table, TableCell, TableHeader, TableRow, TableView } from '@tiptap/extension-table';
import type { Node as PmNode } from '@tiptap/pm/model';
import type { EditorView } from '@tiptap/pm/view';
import { ALIGNMENTS, VERTICAL_ALIGNMENTS, safeColour, safeKeyword } from '../format/style-values';

const STYLE_NAME = /^[a-z0-9-]{1,32}$/;

/** The table style as stored: a plain name, anything else counts as "default". */
export function tableStyleName(value: unknown): string {
  return typeof value === 'string' && STYLE_NAME.test(value) ? value : 'default';
}

const flag = (v: unknown) => (v ? 'true' : 'false');

function tableElementAttrs(node: PmNode): Record<string, string> {
  const style = tableStyleName(node.attrs.tableStyle);
  return {
    'data-table-style': style,
    class: `kestry-table table-style-${style}`,
    'data-header-row': flag(node.attrs.hasHeaderRow),
    'data-header-col': flag(node.attrs.hasHeaderCol),
    'data-banded-rows': flag(node.attrs.hasBandedRows),
  };
}

/** The editing view keeps the table's style markers on the table and its wrapper. */
class KestryTableView extends TableView {
  constructor(node: PmNode, cellMinWidth: number, view?: EditorView, attrs?: Record<string, unknown>) {
    super(node, cellMinWidth, view, attrs);
    this.mark(node);
  }

  override update(node: PmNode): boolean {
    if (!super.update(node)) return false;
    this.mark(node);
    return true;
  }

  private mark(node: PmNode): void {
    const attrs = tableElementAttrs(node);
    // the banded look follows the flag or the style of that name
    attrs['data-banded-rows'] = flag(node.attrs.hasBandedRows || attrs['data-table-style'] === 'banded');
    for (const [k, v] of Object.entries(attrs)) this.table.setAttribute(k, v);
    this.dom.setAttribute('data-table-style', attrs['data-table-style']);
    this.dom.setAttribute('data-header-col', attrs['data-header-col']);
    this.dom.className = `tableWrapper table-wrapper-style-${attrs['data-table-style']}`;
  }
}

export const KestryTable = Table.extend({
  addAttributes() {
    return {
      ...this.parent?.(),
      tableStyle: {
        default: 'default',
        parseHTML: (el: HTMLElement) => tableStyleName(el.getAttribute('data-table-style')),
        renderHTML: () => ({}),
      },
      hasHeaderRow: {
        default: true,
        parseHTML: (el: HTMLElement) => el.getAttribute('data-header-row') !== 'false',
        renderHTML: () => ({}),
      },
      hasHeaderCol: {
        default: false,
        parseHTML: (el: HTMLElement) => el.getAttribute('data-header-col') === 'true',
        renderHTML: () => ({}),
      },
      hasBandedRows: {
        default: false,
        parseHTML: (el: HTMLElement) => el.getAttribute('data-banded-rows') === 'true',
        renderHTML: () => ({}),
      },
    };
  },

  renderHTML({ node, HTMLAttributes }) {
    const rendered = this.parent!({ node, HTMLAttributes }) as unknown as [string, Record<string, string>, ...unknown[]];
    const [tag, attrs, ...rest] = rendered;
    // the table element's own markers come first, then the width the framework computes
    return [tag, { ...tableElementAttrs(node), style: attrs.style }, ...rest] as never;
  },
}).configure({
  resizable: true,
  lastColumnResizable: true,
  allowTableNodeSelection: true,
  cellMinWidth: 80,
  View: KestryTableView,
});

export const KestryTableRow = TableRow.extend({
  addAttributes() {
    return {
      isTotalRow: {
        default: false,
        parseHTML: (el: HTMLElement) =>
          el.getAttribute('data-total-row') === 'true' || el.classList.contains('table-total-row'),
        renderHTML: (attrs: Record<string, unknown>) =>
          attrs.isTotalRow ? { 'data-total-row': 'true', class: 'table-total-row' } : {},
      },
    };
  },
});

const cellAttributes = {
  colspan: { default: 1 },
  rowspan: { default: 1 },
  colwidth: {
    default: null,
    parseHTML: (el: HTMLElement) => {
      const value = el.getAttribute('colwidth');
      if (!value) return null;
      const widths = value.split(',').map((w) => Number.parseInt(w, 10));
      return widths.every((w) => Number.isFinite(w) && w > 0) ? widths : null;
    },
  },
  align: {
    default: 'left',
    parseHTML: (el: HTMLElement) =>
      safeKeyword(el.getAttribute('data-align') || el.getAttribute('align') || el.style.textAlign, ALIGNMENTS, 'left'),
  },
  valign: {
    default: 'top',
    parseHTML: (el: HTMLElement) =>
      safeKeyword(
        el.getAttribute('data-valign') || el.getAttribute('valign') || el.style.verticalAlign,
        VERTICAL_ALIGNMENTS,
        'top',
      ),
  },
  backgroundColor: {
    default: null,
    parseHTML: (el: HTMLElement) => safeColour(el.getAttribute('data-background-color') || el.style.backgroundColor),
  },
};

/** A cell's stored attributes in their order, with only allow-listed values in its style. */
function cellHtmlAttrs(attrs: Record<string, unknown>): Record<string, string> {
  const align = safeKeyword(attrs.align, ALIGNMENTS, 'left');
  const valign = safeKeyword(attrs.valign, VERTICAL_ALIGNMENTS, 'top');
  const background = safeColour(attrs.backgroundColor);
  const out: Record<string, string> = {
    colspan: String(Number(attrs.colspan) || 1),
    rowspan: String(Number(attrs.rowspan) || 1),
  };
  if (Array.isArray(attrs.colwidth)) {
    const widths = attrs.colwidth.filter((w) => Number.isFinite(w));
    if (widths.length) out.colwidth = widths.join(',');
  }
  out['data-align'] = align;
  if (background) out['data-background-color'] = background;
  out['data-valign'] = valign;
  // built without intermediate lists: a large note has thousands of cells
  let style = align !== 'left' ? `text-align: ${align};` : '';
  if (background) style += `${style ? ' ' : ''}background-color: ${background};`;
  if (valign !== 'top') style += `${style ? ' ' : ''}vertical-align: ${valign};`;
  if (style) out.style = style;
  return out;
}

const renderCellAttrs = () => ({});

function withCellAttributes<T extends typeof TableCell | typeof TableHeader>(base: T, tag: 'td' | 'th') {
  return base.extend({
    addAttributes() {
      return Object.fromEntries(
        Object.entries(cellAttributes).map(([name, attr]) => [name, { ...attr, renderHTML: renderCellAttrs }]),
      );
    },
    renderHTML({ node, HTMLAttributes }) {
      const own = cellHtmlAttrs(node.attrs);
      return [tag, Object.keys(HTMLAttributes).length ? mergeAttributes(HTMLAttributes, own) : own, 0];
    },
  });
}

export const KestryTableCell = withCellAttributes(TableCell, 'td');
export const KestryTableHeader = withCellAttributes(TableHeader, 'th');
