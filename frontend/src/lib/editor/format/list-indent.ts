/**
 * Re-indents nested list items so that each item sits exactly at its parent's content column.
 *
 * The level of an item follows from the items above it (an item indented at least to the
 * content column of an open item is its child), not from a fixed number of spaces per level.
 * That is why a list written with 2 spaces per level and the same list after the native side
 * widened it to 4 spaces per level both load with the same nesting, and why running this twice
 * changes nothing. The lines of an item (its paragraphs, its code) move with it, so that they
 * stay at the same place relative to its content.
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

/** The line with its indentation made narrower by `by` columns (wider when negative). */
function moveLeft(line: string, by: number): string {
  const indent = /^[ \t]*/.exec(line)![0];
  return ' '.repeat(Math.max(0, width(indent) - by)) + line.slice(indent.length);
}

export class ListIndenter {
  private open: OpenItem[] = [];

  /** Closes the items a non-item line at this indentation lies outside of. */
  private closeTo(column: number): void {
    while (this.open.length && this.open[this.open.length - 1].readColumn > column) this.open.pop();
  }

  /** Whether a list item is open (a blank line does not close one). */
  isOpen(): boolean {
    return this.open.length > 0;
  }

  /** How far the innermost open item's content moved left. */
  private shift(): number {
    const item = this.open[this.open.length - 1];
    return item ? item.readColumn - item.writtenColumn : 0;
  }

  /** A line of code inside the innermost open item, moved with the item; lines outside it stay. */
  codeLine(line: string): string {
    const by = this.shift();
    if (by === 0 || width(/^[ \t]*/.exec(line)![0]) < this.open[this.open.length - 1].readColumn) return line;
    return moveLeft(line, by);
  }

  /** Takes one line outside code; returns the line to write. Blank lines keep the lists open. */
  line(line: string): string {
    if (line.trim() === '') return line;
    const m = !ITEM_START.test(line) || THEMATIC_BREAK.test(line) ? null : ITEM.exec(line);
    if (!m) {
      this.closeTo(width(/^[ \t]*/.exec(line)![0]));
      const by = this.shift();
      return by === 0 ? line : moveLeft(line, by);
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
