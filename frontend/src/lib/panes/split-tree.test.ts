import { describe, expect, it } from 'vitest';
import { SplitTree, shownTab, type PaneLeaf } from './split-tree.svelte';
import { isBlankTab } from './tab-paths';

const tabPaths = (leaf: PaneLeaf | null | undefined) => leaf?.tabs.map((t) => t.path.join('/')) ?? [];
const shown = (leaf: PaneLeaf | null | undefined) => shownTab(leaf)?.path.join('/');

function withPages(...pages: string[]) {
  const tree = new SplitTree();
  for (const page of pages) tree.openPath(page.split('/'), true, { newTab: true });
  return tree;
}

describe('opening paths', () => {
  it('navigates inside a page tab and goes back to the previous page in the same tab', () => {
    const tree = withPages('A');
    const tab = shownTab(tree.primaryLeaf)!.id;
    tree.openPath(['B']);
    expect([shown(tree.primaryLeaf), shownTab(tree.primaryLeaf)!.id]).toEqual(['B', tab]);
    expect(tree.primaryLeaf.history.map((p) => p.join('/'))).toEqual(['__home__', 'A', 'B']);
    tree.goBack();
    expect([shown(tree.primaryLeaf), shownTab(tree.primaryLeaf)!.id, tree.canGoForward()]).toEqual(['A', tab, true]);
  });

  it('opens a page from a pinned view in a new tab and reuses a tab that shows it already', () => {
    const tree = withPages('A');
    tree.openPath(['__calendar__']);
    tree.openPath(['B']);
    tree.openPath(['A']);
    expect(tabPaths(tree.primaryLeaf)).toEqual(['__home__', '__tracker__', '__calendar__', 'A', 'B']);
    expect(shown(tree.primaryLeaf)).toBe('A');
  });

  it('moves a pinned view into the pane that opens it', () => {
    const tree = withPages('A');
    const right = tree.split('primary')!;
    tree.openPath(['__calendar__']);
    expect(tabPaths(tree.primaryLeaf)).not.toContain('__calendar__');
    expect(tabPaths(tree.leaf(right.id))).toEqual(['__calendar__']);
    expect(shown(tree.leaf(right.id))).toBe('__calendar__');
  });
});

describe('splitting and closing panes', () => {
  it('splits a single pane showing Home into a blank pane and keeps Home on the left', () => {
    const tree = new SplitTree();
    const right = tree.split('primary', 'horizontal', 'after')!;
    expect(tree.leaves.map((l) => l.id)).toEqual(['primary', right.id]);
    expect(shown(tree.primaryLeaf)).toBe('__home__');
    expect(isBlankTab(shownTab(tree.leaf(right.id))!)).toBe(true);
    expect(tree.focusedContainerId).toBe(right.id);
  });

  it('splits the focused pane of two while a page shows: a third pane with the page in a new tab', () => {
    const tree = withPages('A');
    const second = tree.split('primary')!;
    tree.openPath(['B'], true, { containerId: second.id });
    const third = tree.split(second.id, 'vertical', 'after')!;
    expect(tree.leaves).toHaveLength(3);
    expect(shown(tree.leaf(third.id))).toBe('B');
    expect(shownTab(tree.leaf(third.id))!.id).not.toBe(shownTab(tree.leaf(second.id))!.id);
  });

  it('merges a closed pane without duplicating its pages and keeps its pinned views', () => {
    const tree = withPages('A', 'B');
    const right = tree.split('primary')!;
    tree.openPath(['A'], true, { containerId: right.id });
    tree.openPath(['C'], true, { containerId: right.id, newTab: true });
    tree.openPath(['__tracker__'], true, { containerId: right.id });
    expect(tree.closeContainer(right.id)).toBe(true);
    expect(tree.leaves).toHaveLength(1);
    expect(tabPaths(tree.primaryLeaf)).toEqual(['__home__', '__tracker__', '__calendar__', 'A', 'B', 'C']);
    expect(tree.focusedContainerId).toBe('primary');
    expect(tree.closeContainer('primary')).toBe(false);
  });

  it('moves a tab across panes; the emptied source closes', () => {
    const tree = withPages('A');
    const right = tree.split('primary')!;
    tree.openPath(['B'], true, { containerId: right.id });
    const b = shownTab(tree.leaf(right.id))!.id;
    tree.moveTab(b, right.id, 'primary', 3);
    expect(tree.leaves).toHaveLength(1);
    expect(tabPaths(tree.primaryLeaf)).toEqual(['__home__', '__tracker__', '__calendar__', 'B', 'A']);
    expect(shown(tree.primaryLeaf)).toBe('B');
  });
});

describe('closing tabs', () => {
  it('leaves a blank tab when the only page tab of a single pane closes; Home never closes', () => {
    const tree = withPages('A');
    tree.closeTab(shownTab(tree.primaryLeaf)!.id);
    expect(isBlankTab(shownTab(tree.primaryLeaf)!)).toBe(true);
    tree.closeTab('__home__');
    expect(tabPaths(tree.primaryLeaf)[0]).toBe('__home__');
  });

  it('activates the neighbour of a closed active tab', () => {
    const tree = withPages('A', 'B', 'C');
    tree.openPath(['B']);
    tree.closeTab(shownTab(tree.primaryLeaf)!.id);
    expect(shown(tree.primaryLeaf)).toBe('C');
  });

  it('keeps only the pinned views and the chosen tab on "close others"; "close all" shows Home', () => {
    const tree = withPages('A', 'B', 'C');
    const b = tree.primaryLeaf.tabs.find((t) => t.path[0] === 'B')!.id;
    tree.closeOtherTabs(b);
    expect([tabPaths(tree.primaryLeaf), shown(tree.primaryLeaf)]).toEqual([['__home__', '__tracker__', '__calendar__', 'B'], 'B']);
    tree.closeAllTabs();
    expect([tabPaths(tree.primaryLeaf).length, shown(tree.primaryLeaf)]).toEqual([3, '__home__']);
  });
});

describe('path maintenance', () => {
  it('renames tabs and history entries, pinned views untouched', () => {
    const tree = withPages('Notes/a', 'Notes/sub/b', 'Other');
    tree.updateTabPaths((p) => (p.startsWith('Notes') ? `Archive/${p}` : p));
    expect(tabPaths(tree.primaryLeaf).slice(3)).toEqual(['Archive/Notes/a', 'Archive/Notes/sub/b', 'Other']);
    expect(tree.primaryLeaf.history.map((p) => p.join('/'))).toContain('Archive/Notes/sub/b');
  });

  it('closes the tabs of a deleted folder and forgets its history, so going back never reopens it', () => {
    const tree = withPages('Keep', 'Gone/a');
    tree.openPath(['Gone', 'b']);
    tree.removePath('Gone');
    expect(tabPaths(tree.primaryLeaf)).toEqual(['__home__', '__tracker__', '__calendar__', 'Keep']);
    expect(shown(tree.primaryLeaf)).toBe('Keep');
    expect(tree.primaryLeaf.history.map((p) => p.join('/'))).toEqual(['__home__', 'Keep']);
  });

  // Each case: how the pane came to show the page, then what it shows once the page is deleted.
  it.each([
    ['opened from Home: Home, not the Calendar as the last tab', () => withPages('Plan'), 'Home'],
    ['reached inside a tab from another page: that page again', () => {
      const tree = withPages('A');
      tree.openPath(['Plan']);
      return tree;
    }, 'A'],
    ['opened from the Calendar after another page: the Calendar, seen last', () => {
      const tree = withPages('A');
      tree.openPath(['__calendar__']);
      tree.openPath(['Plan']);
      return tree;
    }, '__calendar__'],
    ['whose history holds only deleted pages: Home', () => {
      const tree = withPages('Plan/a');
      tree.openPath(['Plan', 'b']);
      tree.primaryLeaf.history = [['Plan', 'a'], ['Plan', 'b']];
      tree.primaryLeaf.historyIndex = 1;
      return tree;
    }, 'Home'],
  ])('a pane showing a deleted page %s', (_case, setUp, expected) => {
    const tree = setUp();
    tree.removePath('Plan');
    const want = expected === 'Home' ? '__home__' : expected;
    expect(shown(tree.primaryLeaf)).toBe(want);
    expect(tree.primaryLeaf.history[tree.primaryLeaf.historyIndex].join('/')).toBe(want);
    expect(tabPaths(tree.primaryLeaf).some((p) => p.startsWith('Plan'))).toBe(false);
  });

  it('leaves the focus where it was and closes a pane that held only the deleted page', () => {
    const tree = withPages('A');
    const right = tree.split('primary')!;
    tree.openPath(['Plan'], true, { containerId: right.id });
    tree.openPath(['Plan'], true, { containerId: 'primary' });
    tree.focus(right.id);
    tree.openPath(['Other'], true, { containerId: right.id, newTab: true });
    tree.removePath('Plan');
    expect([shown(tree.primaryLeaf), tree.focusedContainerId]).toEqual(['A', right.id]);
    expect(shown(tree.leaf(right.id))).toBe('Other');

    tree.removePath('Other');
    expect(tree.leaves.map((l) => l.id)).toEqual(['primary']);
  });
});

describe('layout serialisation', () => {
  it('round-trips a split layout with its focus', () => {
    const tree = withPages('A');
    const right = tree.split('primary', 'vertical', 'before')!;
    tree.openPath(['B'], true, { containerId: right.id });
    const copy = new SplitTree();
    expect(copy.deserialize(tree.serialize())).toBe(true);
    expect(JSON.parse(copy.serialize())).toEqual(JSON.parse(tree.serialize()));
    expect(copy.focusedContainerId).toBe(right.id);
  });

  it.each([
    ['not JSON', '{'],
    ['no root', '{"focusedContainerId":"primary"}'],
    ['a broken node', '{"root":{"type":"split","id":"s","children":[{"type":"leaf","id":"a","tabs":[]}]}}'],
  ])('refuses %s and keeps the layout', (_case, text) => {
    const tree = withPages('A');
    const before = tree.serialize();
    expect(tree.deserialize(text)).toBe(false);
    expect(tree.serialize()).toBe(before);
  });

  it('adds a missing Tracker to the front of the primary pane, drops a second Home, and takes older layouts', () => {
    const stored = {
      root: {
        type: 'split',
        id: 's1',
        direction: 'row',
        children: [
          { type: 'leaf', id: 'p1', tabs: [{ id: '__home__', path: ['__home__'] }, { id: 't1', path: ['A'] }], activeTabId: 't1' },
          { type: 'leaf', id: 'p2', tabs: [{ id: 'tab_home', path: ['__home__'] }, { id: '__calendar__', path: ['__calendar__'] }], activeTabId: 'tab_home' },
        ],
      },
      focusedContainerId: 'gone',
    };
    const tree = new SplitTree();
    expect(tree.deserialize(stored)).toBe(true);
    expect(tabPaths(tree.leaf('p1'))).toEqual(['__home__', '__tracker__', 'A']);
    expect(tabPaths(tree.leaf('p2'))).toEqual(['__calendar__']);
    expect([shown(tree.leaf('p2')), tree.focusedContainerId]).toEqual(['__calendar__', 'p1']);
    expect((tree.root as { direction: string }).direction).toBe('horizontal');
  });
});
