// Which of a level's rows are mounted. A level of thousands of rows (the top of a large
// workspace, a folder of many pages) mounts only the rows near the sidebar's view; the place of
// the others is kept free at their height, so that the scroll bar stays true to the whole tree,
// and rows that the view left behind are unmounted (once it rests, or as it goes on past a few
// hundred of them). A few rows stay mounted wherever they are (the one being renamed, the one
// with the focus, ...): unmounting them would lose what the user is doing with them.

/** A row's height in rem (the rows' `h-7`); a folder's open content is a whole number of rows. */
export const ROW_REM = 1.75;
/** A level of up to this many rows mounts them all; a larger one mounts this many before it knows its place. */
export const FIRST_ROWS = 30;
/** How many rows beyond each edge of the view are mounted when the window moves. */
export const MARGIN_ROWS = 20;
/** How many rows a level keeps mounted at most while the view moves, besides the kept ones. */
export const MOUNTED_ROWS = 400;
/** How many rows far from the view a level unmounts a frame once the view rests. */
export const UNMOUNT_PER_FRAME = 40;
/** The window moves once fewer than this many mounted rows are left beyond an edge of the view. */
export const KEEP_ROWS = 14;

export interface RowRange {
  first: number;
  last: number;
}

/** Where each entry starts, in rows, from the rows each takes; the last item is the level's height. */
export function rowOffsets(rows: readonly number[]): number[] {
  const offsets = new Array<number>(rows.length + 1);
  offsets[0] = 0;
  for (let i = 0; i < rows.length; i += 1) offsets[i + 1] = offsets[i] + rows[i];
  return offsets;
}

/** The first index whose offset is past `row` (or at least it, `orAt`); offsets.length - 1 past the end. */
function firstIndexFrom(offsets: readonly number[], row: number, orAt: boolean): number {
  let low = 0;
  let high = offsets.length - 1;
  while (low < high) {
    const middle = (low + high) >> 1;
    if (offsets[middle] < row || (!orAt && offsets[middle] === row)) low = middle + 1;
    else high = middle;
  }
  return low;
}

/** The entries that take any part of the rows from `top` to `bottom` (fractions of rows allowed). */
export function entriesWithin(offsets: readonly number[], top: number, bottom: number): RowRange {
  const count = offsets.length - 1;
  if (count <= 0 || bottom <= 0 || top >= offsets[count] || bottom <= top) return { first: 0, last: 0 };
  // The entry that holds `top` is the one before the first that starts after it.
  const first = Math.max(0, firstIndexFrom(offsets, top, false) - 1);
  const last = Math.min(count, firstIndexFrom(offsets, bottom, true));
  return { first: Math.min(first, last), last };
}

/**
 * The range to mount for a view from `top` to `bottom` (in rows of the level), or null while the
 * mounted one still reaches KEEP_ROWS beyond both edges of it (where the level has rows there).
 * The window then reaches MARGIN_ROWS beyond the view, and keeps the rows mounted on the way
 * there, up to MOUNTED_ROWS: a scroll mounts each row it passes once, and a way back over them
 * mounts nothing again. Beyond that, those farthest behind the view go as new ones come; the
 * others go once the view rests (`narrowedWindow`).
 */
export function nextWindow(offsets: readonly number[], mounted: RowRange, top: number, bottom: number): RowRange | null {
  const count = offsets.length - 1;
  const now = { first: Math.min(mounted.first, count), last: Math.min(mounted.last, count) };
  const needed = entriesWithin(offsets, top - KEEP_ROWS, bottom + KEEP_ROWS);
  if (needed.last > needed.first && now.first <= needed.first && now.last >= needed.last) return null;
  const wanted = entriesWithin(offsets, top - MARGIN_ROWS, bottom + MARGIN_ROWS);
  let next = wanted;
  const joined = wanted.last > wanted.first && now.last > now.first && now.last >= wanted.first && now.first <= wanted.last;
  if (joined) {
    const first = Math.min(now.first, wanted.first);
    const last = Math.max(now.last, wanted.last);
    if (last - first <= MOUNTED_ROWS) next = { first, last };
    else if (wanted.last > now.last) next = { first: Math.min(wanted.first, last - MOUNTED_ROWS), last };
    else next = { first, last: Math.max(wanted.last, first + MOUNTED_ROWS) };
  }
  return next.first === now.first && next.last === now.last ? null : next;
}

/**
 * The window of a view that rests, narrowed towards the view and MARGIN_ROWS beyond it by at most
 * UNMOUNT_PER_FRAME rows (those farthest from it first), or null when it is no wider than that
 * or does not cover the view (`nextWindow` moves it then).
 */
export function narrowedWindow(offsets: readonly number[], mounted: RowRange, top: number, bottom: number): RowRange | null {
  const count = offsets.length - 1;
  const now = { first: Math.min(mounted.first, count), last: Math.min(mounted.last, count) };
  const near = entriesWithin(offsets, top - MARGIN_ROWS, bottom + MARGIN_ROWS);
  const wanted = near.last > near.first ? near : { first: now.last, last: now.last };
  if (wanted.first < now.first || wanted.last > now.last) return null;
  const first = Math.min(wanted.first, now.first + UNMOUNT_PER_FRAME);
  const last = Math.max(wanted.last, now.last - (UNMOUNT_PER_FRAME - (first - now.first)));
  return first === now.first && last === now.last ? null : { first, last };
}

/** A run of entries that are not mounted: their place, `rows` rows high. */
export interface RowGap {
  key: string;
  rows: number;
}

/**
 * The level as drawn: the mounted entries (`rowAt(index)`) in order, and a gap for each run of
 * entries between them that is not. `kept` are indexes mounted wherever they are.
 */
export function windowSlots<Row>(
  offsets: readonly number[],
  mounted: RowRange,
  kept: Iterable<number>,
  rowAt: (index: number) => Row,
): (Row | RowGap)[] {
  const count = offsets.length - 1;
  const last = Math.min(mounted.last, count);
  const first = Math.min(mounted.first, last);
  const extra = [...new Set(kept)].filter((i) => i >= 0 && i < count && (i < first || i >= last)).sort((a, b) => a - b);
  const slots: (Row | RowGap)[] = [];
  let next = 0;
  // Keyed by where they start, the last by the end: the gaps before and after a moving window
  // stay the same elements.
  const gapTo = (index: number) => {
    if (index > next) slots.push({ key: index === count ? 'gap:end' : `gap:${next}`, rows: offsets[index] - offsets[next] });
  };
  for (const index of extra.filter((i) => i < first)) {
    gapTo(index);
    slots.push(rowAt(index));
    next = index + 1;
  }
  gapTo(first);
  for (let index = first; index < last; index += 1) slots.push(rowAt(index));
  next = Math.max(next, last);
  for (const index of extra.filter((i) => i >= last)) {
    gapTo(index);
    slots.push(rowAt(index));
    next = index + 1;
  }
  gapTo(count);
  return slots;
}

/** Rows given to `windowSlots` have no `rows` of their own. */
export const isRowGap = <Row extends object>(slot: Row | RowGap): slot is RowGap => 'rows' in slot;
