/**
 * Re-indents nested list items so that each item sits exactly at its parent's content column.
 *
 * The level of an item follows from the items above it (an item indented at least to the
 * content column of an open item is its child), not from a fixed number of spaces per level.
 * That is why a list written with 2 spaces per level and the same list after the native side
 * widened it to 4 spaces per level both load with the same nesting, and why running this twice
 * changes nothing.
 */

const ITEM = /^([ \t]*)(-|\*|\+|\d+\.)[ \t]+(.*)$/;
const THEMATIC_BREAK = /^ {0,3}([-*_])[ \t]*(?:\1[ \t]*){2,}$/;
/** What every item line starts with; the full patterns are slow, and most lines are not items. */
const ITEM_START = /^[ \t]*[-*+\d]/;

interface OpenItem {
  /** content column of the item as read */
  readColumn: number;
  /** content column of the item as written */
  writtenColumn: number;
}

function width(indent: string): number {
  let w = 0;
  for (const ch of indent) w += ch === '\t' ? 2 : 1;
  return w;
}

export class ListIndenter {
  private open: OpenItem[] = [];

  /** Closes the items a non-item line at this indentation lies outside of. */
  private closeTo(column: number): void {
    while (this.open.length && this.open[this.open.length - 1].readColumn > column) this.open.pop();
  }

  /** Takes one line outside code; returns the line to write. Blank lines keep the lists open. */
  line(line: string): string {
    if (line.trim() === '') return line;
    const m = !ITEM_START.test(line) || THEMATIC_BREAK.test(line) ? null : ITEM.exec(line);
    if (!m) {
      this.closeTo(width(/^[ \t]*/.exec(line)![0]));
      return line;
    }
    const [, indent, marker, rest] = m;
    const w = width(indent);
    this.closeTo(w);
    const parent = this.open[this.open.length - 1];
    // an item that no open item contains keeps its place; a nested one moves to its parent's column
    const writtenIndent = parent ? parent.writtenColumn : w;
    const spacesAfter = width(/^[ \t]*/.exec(line.slice(indent.length + marker.length))![0]);
    this.open.push({
      readColumn: w + marker.length + spacesAfter,
      writtenColumn: writtenIndent + marker.length + 1,
    });
    if (!parent && indent.length === 0 && spacesAfter === 1) return line;
    return ' '.repeat(writtenIndent) + marker + (rest ? ' ' + rest : '');
  }
}
