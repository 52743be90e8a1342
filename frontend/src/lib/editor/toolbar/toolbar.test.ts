import { describe, expect, it } from 'vitest';
import { doc, editorWith, p, t } from '../format/testing';
import { insertMath, itemFace, toolbarItems, toolbarLayout, TOVAL_ITEMS, type ToolbarItem } from './toolbar-items';
import { toolbarShown, type ToolbarPanes } from './toolbar-visibility';
import { widthSteps } from './toolbar-width';

const buttons = (width: number, extra: ToolbarItem[] = []) => {
  const { bar, more } = toolbarLayout(toolbarItems(extra), widthSteps(width));
  return { bar: bar.filter((i) => i.kind !== 'separator').map((i) => i.id), more: more.map((e) => e.id) };
};

describe('the toolbar at a width', () => {
  it.each([
    [1000, ['undo', 'redo', 'bold', 'italic', 'underline', 'strike', 'code', 'headings', 'blocks', 'columns', 'bullet', 'ordered', 'quote', 'rule', 'image', 'math', 'task', 'event', 'print'], []],
    [700, ['undo', 'redo', 'bold', 'italic', 'underline', 'headings', 'blocks', 'columns', 'ordered', 'image', 'math', 'task', 'event', 'print', 'more'], ['strike', 'code', 'bullet', 'quote', 'rule']],
    [450, ['undo', 'redo', 'bold', 'italic', 'underline', 'headings', 'blocks', 'more'], ['strike', 'code', 'bullet', 'quote', 'rule', 'ordered', 'math', 'task', 'event', 'print', 'image', 'columns']],
  ])('%i px', (width, bar, more) => {
    expect(buttons(width)).toEqual({ bar, more });
  });

  it('a later tool’s button goes just before "More"', () => {
    const toval: ToolbarItem = { id: 'toval', kind: 'button', label: 'Toval' };
    expect(buttons(700, [toval]).bar.slice(-2)).toEqual(['toval', 'more']);
  });

  it("Toval's button drops its label only on a minimal bar", () => {
    const toval = TOVAL_ITEMS.find((item) => item.id === 'toval')!;
    expect([400, 379].map((w) => itemFace(toval, widthSteps(w)))).toEqual(['✦ Toval', '✦']);
  });

  it('the width steps switch below 820, 660, 480 and 380 px', () => {
    expect([820, 819, 660, 659, 480, 479, 380, 379].map((w) => Object.values(widthSteps(w)).filter(Boolean).length)).toEqual([0, 1, 1, 2, 2, 3, 3, 4]);
  });
});

describe('where the toolbar shows', () => {
  const leaf = (id: string, path: string) => ({ id, tabs: [{ id: `${id}-t`, path: [path] }], activeTabId: `${id}-t`, history: [], historyIndex: 0 });
  const panes = (paths: string[], focused: string): ToolbarPanes =>
    ({ isSplit: paths.length > 1, focusedPane: focused, splitTree: { focusedContainerId: focused, leaves: paths.map((path, i) => leaf(`p${i}`, path)) } }) as unknown as ToolbarPanes;
  it.each([
    ['one pane', ['Alpha'], 'p0', 'p0', true],
    ['split, the other pane shows Home', ['Alpha', '__home__'], 'p1', 'p0', true],
    ['split, two pages, this pane focused', ['Alpha', 'Beta'], 'p0', 'p0', true],
    ['split, two pages, the other pane focused', ['Alpha', 'Beta'], 'p1', 'p0', false],
  ])('%s', (_name, paths, focused, pane, expected) => {
    expect(toolbarShown(panes(paths, focused), pane)).toBe(expected);
  });
});

describe('math from the toolbar', () => {
  it.each([
    ['no selection: a block formula', 1, 1, 'mathBlock', 'E = mc^2'],
    ['a selection: it becomes an inline formula', 1, 6, 'mathInline', 'a + b'],
  ])('%s', (_name, from, to, type, latex) => {
    const e = editorWith(doc(p(t('a + b'))));
    e.commands.setTextSelection({ from, to });
    insertMath(e);
    let found: { type: string; latex: string } | null = null;
    e.state.doc.descendants((n) => {
      if (n.type.name.startsWith('math')) found = { type: n.type.name, latex: n.attrs.latex };
    });
    e.destroy();
    expect(found).toEqual({ type, latex });
  });
});
