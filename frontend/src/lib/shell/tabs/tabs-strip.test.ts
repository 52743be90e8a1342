import { describe, expect, it } from 'vitest';
import { SplitTree } from '$lib/panes/split-tree.svelte';
import { paneTabsInStripOrder, reorderedStrip, stripTabs, tabDisplayName, tabLook, tabMenuPosition } from './tabs-strip';

const tab = (id: string, ...path: string[]) => ({ id, path });

describe('the tab strip', () => {
  it.each([
    [tab('tab_blank_1', '__blank__', 'tab_blank_1'), 'New Tab'],
    [tab('t', 'Notes', 'Plan.md'), 'Plan'],
    [tab('t', 'Notes', 'plan.MD'), 'plan'],
    [tab('t'), 'Untitled'],
  ])('%o reads %j', (t, name) => {
    expect(tabDisplayName(t)).toBe(name);
  });

  it('never lists the three views, and lists the tabs of every pane', () => {
    const tree = new SplitTree();
    tree.openPath(['A'], true, { newTab: true });
    const right = tree.split('primary')!;
    tree.openPath(['B'], true, { containerId: right.id });
    tree.openPath(['__calendar__'], true, { containerId: right.id });
    expect(stripTabs(tree.allTabs).map(tabDisplayName)).toEqual(['A', 'B']);
    expect([tabLook(tree, '__calendar__'), tabLook(tree, '__home__')]).toEqual(['focused-active', 'inactive']);
    tree.focus('primary');
    const a = tree.primaryLeaf.tabs.find((t) => t.path[0] === 'A')!.id;
    expect([tabLook(tree, a), tabLook(tree, '__calendar__')]).toEqual(['focused-active', 'active-elsewhere']);
  });

  it('keeps the tab menu inside the window', () => {
    expect(tabMenuPosition(990, 790)).toEqual({ x: 825, y: 640 });
    expect(tabMenuPosition(10, 20, { width: 1200, height: 900 })).toEqual({ x: 10, y: 20 });
  });

  it('moves the third tab of the primary pane first, behind the views', () => {
    const pane = [tab('__home__', '__home__'), tab('a', 'A'), tab('b', 'B'), tab('c', 'C')];
    const strip = reorderedStrip(stripTabs(pane), 2, 0);
    expect(paneTabsInStripOrder(pane, strip).map((t) => t.id)).toEqual(['__home__', 'c', 'a', 'b']);
  });
});
