import { Editor } from '@tiptap/core';
import { TextSelection } from '@tiptap/pm/state';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { NOTE_PARSE_OPTIONS } from '$lib/editor/format/note-markdown';
import { noteEditorExtensions } from '$lib/editor/extensions/editor-extensions';
import { cellNumber, columnStats, sortedOrder, totalRow, SPAN_REFUSAL } from './table-data';
import { TableToolsService } from './table-tools.svelte';

const editors: Editor[] = [];
afterEach(() => {
  for (const e of editors.splice(0)) e.destroy();
});

const TABLE = (body: string[], header = '<tr><th><p>Item</p></th><th><p>Cost</p></th></tr>') =>
  `<table>${header}${body.map((cells) => `<tr>${cells}</tr>`).join('')}</table>`;
const row = (...texts: string[]) => texts.map((t) => `<td><p>${t}</p></td>`).join('');

function editorOn(html: string): Editor {
  const editor = new Editor({ extensions: noteEditorExtensions(), parseOptions: NOTE_PARSE_OPTIONS, content: html });
  editors.push(editor);
  return editor;
}

/** Puts the cursor into the cell holding `text`. */
function cursorIn(editor: Editor, text: string): void {
  let at = -1;
  editor.state.doc.descendants((node, pos) => {
    if (at < 0 && node.isText && node.text === text) at = pos;
  });
  editor.view.dispatch(editor.state.tr.setSelection(TextSelection.create(editor.state.doc, at + 1)));
}

const columnTexts = (editor: Editor, column: number) => {
  const texts: string[] = [];
  editor.state.doc.descendants((node) => {
    if (node.type.name === 'tableRow') texts.push(node.child(Math.min(column, node.childCount - 1)).textContent);
    return node.type.name !== 'tableRow';
  });
  return texts;
};

describe('the numbers of cells', () => {
  it.each([
    ['$1,200', 1200],
    ['  -3.5 kg', -3.5],
    ['a10', 10],
    ['n/a', null],
    ['1.2.3', null],
    ['-', null],
  ])('%j reads %s', (text, value) => expect(cellNumber(text)).toBe(value));

  it('counts 10, 20, "n/a" as a numeric column of 3 with sum 30 and average 15', () => {
    expect(columnStats(['10', '20', 'n/a'])).toEqual({ isNumeric: true, sum: 30, avg: 15, count: 3 });
    expect(columnStats(['x', 'y', '1']).isNumeric).toBe(false);
    expect(columnStats(['x'])).toEqual({ isNumeric: false, sum: null, avg: null, count: 1 });
  });

  it.each([
    [['2', '10', '1'], 'asc', ['1', '2', '10']],
    [['a10', 'a2', 'b1'], 'asc', ['b1', 'a2', 'a10']],
    [['cherry', 'apple', 'Banana'], 'asc', ['apple', 'Banana', 'cherry']],
    [['cherry', 'apple', 'Banana'], 'desc', ['cherry', 'Banana', 'apple']],
    [['x2', 'x10', 'y', 'z'], 'asc', ['x2', 'x10', 'y', 'z']],
  ])('sorts %j %s as %j', (keys, direction, sorted) => {
    expect(sortedOrder(keys, direction as 'asc' | 'desc').map((i) => keys[i])).toEqual(sorted);
  });

  it('totals money with its sign, and marks columns without numbers', () => {
    expect(totalRow([['A', 'B'], ['$1,200', '$800'], ['x', 'y']]).map((c) => c.text)).toEqual(['Total', '$2,000', '-']);
  });
});

describe('the table tools on an editor', () => {
  it('reads the position, the grid and the column of the cursor', () => {
    const editor = editorOn(TABLE([row('a', '10'), row('b', '20'), row('c', 'n/a')]));
    const tools = new TableToolsService();
    cursorIn(editor, 'b');
    tools.updateFromEditor(editor);
    expect([tools.currentRow, tools.currentCol, tools.rows, tools.cols]).toEqual([3, 1, 4, 2]);
    cursorIn(editor, '20');
    tools.updateFromEditor(editor);
    expect(tools.columnStats).toEqual({ isNumeric: true, sum: 30, avg: 15, count: 3 });
  });

  it('keeps up with edits, other columns, panes and a clear while a report repeats the same state', () => {
    const editor = editorOn(TABLE([row('a', '10'), row('b', '20'), row('c', 'n/a')]));
    const tools = new TableToolsService();
    const replace = (from: string, to: string) => {
      cursorIn(editor, from);
      const { $from } = editor.state.selection;
      editor.view.dispatch(editor.state.tr.insertText(to, $from.start(), $from.end()));
    };
    const seen = () => [tools.isInTable, tools.activePane, tools.currentRow, tools.currentCol, tools.columnStats.sum];
    const steps: [string, () => void, unknown[]][] = [
      ['the cost column', () => cursorIn(editor, '20'), [true, 'left', 3, 2, 30]],
      ['the item column and back', () => (cursorIn(editor, 'a'), tools.updateFromEditor(editor), cursorIn(editor, '10')), [true, 'left', 2, 2, 30]],
      ['a number edited in the column', () => replace('20', '25'), [true, 'left', 3, 2, 35]],
      ['a row added above', () => void editor.commands.addRowBefore(), [true, 'left', 4, 2, 35]],
      ['the same state after a clear', () => tools.clear(), [true, 'left', 4, 2, 35]],
      ['the same state from the other pane', () => tools.updateFromEditor(editor, 'right'), [true, 'right', 4, 2, 35]],
    ];
    for (const [name, step, expected] of steps) {
      step();
      tools.updateFromEditor(editor, tools.activePane);
      tools.updateFromEditor(editor, tools.activePane);
      expect(seen(), name).toEqual(expected);
    }
  });

  it('sorts below the header and keeps a "Totals" row last', () => {
    const editor = editorOn(TABLE([row('x', '2'), row('y', '10'), row('z', '1'), row('Totals', '13')]));
    const tools = new TableToolsService();
    cursorIn(editor, '10');
    tools.updateFromEditor(editor);
    expect(tools.hasTotalRow).toBe(true);
    tools.sortColumn('asc');
    expect(columnTexts(editor, 1)).toEqual(['Cost', '1', '2', '10', '13']);
    // the cursor stays in the table, so the next command still finds it
    expect(tools.isInTable).toBe(true);
  });

  it('adds a total row of the money column and takes it away again from any row', () => {
    const editor = editorOn(TABLE([row('Rent', '$1,200'), row('Food', '$800')]));
    const tools = new TableToolsService();
    cursorIn(editor, 'Rent');
    tools.updateFromEditor(editor);
    tools.toggleTotalRow();
    expect(columnTexts(editor, 1)).toEqual(['Cost', '$1,200', '$800', '$2,000']);
    expect(editor.state.doc.firstChild?.lastChild?.attrs.isTotalRow).toBe(true);
    expect(tools.hasTotalRow).toBe(true);
    cursorIn(editor, 'Food');
    tools.toggleTotalRow();
    expect(columnTexts(editor, 1)).toEqual(['Cost', '$1,200', '$800']);
  });

  it('refuses to sort a table whose body has a cell spanning rows, and says why', () => {
    const editor = editorOn(TABLE(['<td rowspan="2"><p>both</p></td><td><p>2</p></td>', row('1'), row('c', '3')]));
    const tools = new TableToolsService();
    cursorIn(editor, '2');
    tools.updateFromEditor(editor);
    tools.sortColumn('asc');
    expect(columnTexts(editor, 1)).toEqual(['Cost', '2', '1', '3']);
    expect(tools.notice).toBe(SPAN_REFUSAL);
  });

  it('does not sort a header and one row, and asks the page for a table when no editor is known', () => {
    const editor = editorOn(TABLE([row('only', '5')]));
    const tools = new TableToolsService();
    cursorIn(editor, '5');
    tools.updateFromEditor(editor);
    const before = editor.getHTML();
    tools.sortColumn('desc');
    expect(editor.getHTML()).toBe(before);

    const fresh = new TableToolsService();
    const heard = vi.fn();
    window.addEventListener('kestry-insert-table', (e) => heard((e as CustomEvent).detail), { once: true });
    fresh.insertTable({ rows: 4, cols: 5 });
    expect(heard).toHaveBeenCalledWith({ rows: 4, cols: 5, withHeaderRow: true });
  });

  it('switches banded rows in and out of the table style', () => {
    const editor = editorOn(TABLE([row('a', '1')]));
    const tools = new TableToolsService();
    cursorIn(editor, 'a');
    tools.updateFromEditor(editor);
    tools.setTableStyle('banded');
    expect(editor.state.doc.firstChild?.attrs).toMatchObject({ tableStyle: 'banded', hasBandedRows: true });
    expect(tools.tableStyle).toBe('banded');
  });
});
