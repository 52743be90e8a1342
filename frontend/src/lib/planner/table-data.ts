// The numbers of a table's cells, a column's statistics, the order a sort gives and the texts of
// a total row. Pure over the cells' texts, so that the table tools and the tests share them.

export interface ColumnStats {
  isNumeric: boolean;
  sum: number | null;
  avg: number | null;
  count: number;
}

export const EMPTY_STATS: ColumnStats = { isNumeric: false, sum: null, avg: null, count: 0 };

/** A cell's number: its text with everything but digits, "." and "-" removed, when that reads. */
export function cellNumber(text: string): number | null {
  const kept = text.trim().replace(/[^\d.-]/g, '');
  if (!kept) return null;
  const value = Number(kept);
  return Number.isFinite(value) ? value : null;
}

const hundredths = (value: number) => Math.round(value * 100) / 100;

export function columnStats(texts: readonly string[]): ColumnStats {
  const numbers = texts.map(cellNumber).filter((n): n is number => n !== null);
  if (numbers.length === 0) return { ...EMPTY_STATS, count: texts.length };
  const total = numbers.reduce((a, b) => a + b, 0);
  return {
    isNumeric: numbers.length * 2 >= texts.length,
    sum: hundredths(total),
    avg: hundredths(total / numbers.length),
    count: texts.length,
  };
}

const collator = new Intl.Collator(undefined, { numeric: true, sensitivity: 'base' });

/** The indexes of `keys` in sorted order; equal keys keep their order. */
export function sortedOrder(keys: readonly string[], direction: 'asc' | 'desc'): number[] {
  const rows = keys.map((text, index) => ({ index, key: text.trim(), number: cellNumber(text) }));
  const numeric = rows.filter((r) => r.number !== null).length >= rows.length * 0.6;
  const sign = direction === 'desc' ? -1 : 1;
  return rows
    .sort((a, b) => {
      const order =
        numeric && a.number !== null && b.number !== null ? a.number - b.number : collator.compare(a.key, b.key);
      return sign * order;
    })
    .map((r) => r.index);
}

export const isTotalText = (text: string) => text.trim().toLowerCase().startsWith('total');

const CURRENCY = ['$', '€', '£', '¥'];

export interface TotalCell {
  text: string;
  align: 'left' | 'right' | 'center';
}

/** The total row of columns given as their cells' texts (the header row left out). */
export function totalRow(columns: readonly (readonly string[])[]): TotalCell[] {
  return columns.map((texts, index) => {
    if (index === 0) return { text: 'Total', align: 'left' };
    let sign = '';
    let sum = 0;
    let any = false;
    for (const text of texts) {
      const first = text.trim()[0];
      if (CURRENCY.includes(first)) sign = first;
      const n = cellNumber(text);
      if (n !== null) {
        sum += n;
        any = true;
      }
    }
    if (!any) return { text: '-', align: 'center' };
    return { text: `${sign}${formatNumber(sum)}`, align: 'right' };
  });
}

/**
 * The local format's locale, without the POSIX variant that a machine without a locale of its
 * own (LANG=C) gives: that variant writes numbers without their grouping.
 */
const viewLocale = () => new Intl.NumberFormat().resolvedOptions().locale.replace(/-u-va-posix$/i, '');

/** A number in the local format with at most two decimals. */
export function formatNumber(value: number): string {
  const options = { minimumFractionDigits: 0, maximumFractionDigits: 2 };
  try {
    return hundredths(value).toLocaleString(viewLocale(), options);
  } catch {
    return hundredths(value).toLocaleString(undefined, options);
  }
}

export const TOTAL_SHADING = 'rgba(122, 32, 72, 0.08)';
export const SPAN_REFUSAL = 'Sorting needs a table without cells merged across rows: split them first.';
