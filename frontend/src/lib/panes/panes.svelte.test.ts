import { describe, expect, it } from 'vitest';
import { quietStoreTests, runningStore } from '$lib/workspace/store-fixture';
import { Panes } from './panes.svelte';

quietStoreTests();

describe('the layout across sessions', () => {
  it('restores the same panes and tabs, without pages that are gone', async () => {
    const first = await runningStore({ pages: { A: '', B: '', C: '' } });
    first.store.panes.openPath(['A']);
    first.store.panes.openPath(['B'], true, true);
    first.store.panes.split(null, 'horizontal', 'after');
    first.store.panes.openPath(['C']);
    const layout = first.store.panes.splitTree.serialize();

    const second = await runningStore({ pages: { A: '', B: '', C: '' } });
    expect(second.store.panes.splitTree.serialize()).toBe(layout);
    expect([second.store.panes.activePath, second.store.panes.activePathRight]).toEqual([['B'], ['C']]);

    const third = await runningStore({ pages: { A: '', C: '' } });
    expect(third.store.panes.tabs.map((t) => t.path.join('/'))).toEqual(['__home__', '__tracker__', '__calendar__', 'A', 'C']);
    expect([third.store.panes.activePath, third.store.panes.activePathRight]).toEqual([['__home__'], ['C']]);
  });

  it('falls back to the older list of tabs when there is no stored layout', async () => {
    localStorage.setItem('kestry_last_tabs', JSON.stringify([{ id: 't1', path: ['A'] }, { id: 't2', path: ['B'] }, { id: 'x', path: [] }]));
    localStorage.setItem('kestry_last_active_tab_id', 't1');
    localStorage.setItem('kestry_last_active_path', 'A');
    const { store } = await runningStore({ pages: { A: '', B: '' } });
    expect([store.panes.tabs.map((t) => t.id), store.panes.activeTabId, store.panes.historyLeft]).toEqual([
      ['__home__', '__tracker__', '__calendar__', 't1', 't2'],
      't1',
      [['A']],
    ]);
  });
});

describe('history', () => {
  it('offers the last page visited before the current one that still exists', async () => {
    const { store } = await runningStore({ pages: { A: '', B: '', C: '' } });
    store.panes.openPath(['A']);
    store.panes.openPath(['Gone']);
    store.panes.openPath(['__tracker__']);
    store.panes.openPath(['C']);
    expect(store.panes.getLastVisitedPage()).toEqual(['A']);
  });
});

describe('the panes and the services they tell', () => {
  function panesWithFakes() {
    const calls: string[] = [];
    // Reactive like the notes' titles and the store's flags, so the window title follows them.
    const shown = $state({ typed: undefined as string | undefined, hidden: false });
    const panes = new Panes(
      {
        expandedFolders: {},
        revealOpenedPage: (segments) => calls.push(`reveal ${segments.join('/')}`),
        clearTreeSelection: () => calls.push('clear selection'),
        collapseAllFolders: () => {},
        showExpandedFolders: () => {},
        doesItemExistInTree: () => true,
      },
      { recordPageVisit: (id) => calls.push(`visit ${id}`), getRecents: () => [] },
      { autoUpdateScopeFromNavigation: (path) => calls.push(`scope ${[...path].join('/')}`) },
      {
        loadNoteContent: async (id) => calls.push(`load ${id}`),
        temporaryTitle: () => shown.typed,
        hidesTitle: () => shown.hidden,
      },
    );
    return { panes, calls, shown };
  }

  it('records, loads and shows an opened page, and lets the scope follow every navigation', () => {
    const { panes, calls } = panesWithFakes();
    panes.openPath(['Notes', 'Plan']);
    panes.goHome();
    expect(calls).toEqual(['visit Notes/Plan', 'load Notes/Plan', 'reveal Notes/Plan', 'scope Notes/Plan', 'clear selection', 'scope __home__']);
  });

  it('titles the window after the focused page, a title being typed for it, or nothing while it must not show', () => {
    const { panes, shown } = panesWithFakes();
    panes.openPath(['Notes', 'Plan']);
    expect(panes.currentPageTitle).toBe('Plan');
    shown.typed = ' Roadmap.md ';
    expect(panes.currentPageTitle).toBe('Roadmap');
    shown.hidden = true;
    expect(panes.currentPageTitle).toBe('Kestry');
  });
});
