import { describe, expect, it } from 'vitest';
import { ageText, exploreCards, exploreCount, favouriteItems, greetingOf, type ExploreInputs } from './explore-pages';
import { treePageCount, treePagePath } from '$lib/tree/tree-rules';
import type { WorkspaceTree } from '$lib/client/types';

const NOW = Date.UTC(2026, 2, 4, 12);
const TREE: WorkspaceTree = ['Plan.md', ['Work', 'Budget.md', 'Notes.md'], 'Ideas.md', 'Projects'];

describe('the page cards', () => {
  const inputs = { tree: TREE, ranked: [], favorites: [], documents: {}, filter: '', now: NOW };
  const ids = (given: Partial<ExploreInputs> = {}) => exploreCards({ ...inputs, ...given }, Infinity).map((c) => c.page.id);

  it('lists the ranked pages first, then the rest in tree order, each once, and counts them all', () => {
    const ranked = [{ id: 'Work/Notes', title: 'Notes', updatedAt: 1 }, { id: 'work/notes.md', title: 'again' }];
    expect(ids({ ranked })).toEqual(['Work/Notes', 'Plan', 'Work/Budget', 'Ideas', 'Projects']);
    expect(exploreCards({ ...inputs, ranked }, 2).map((c) => c.page.id)).toEqual(['Work/Notes', 'Plan']);
    expect(exploreCount({ ...inputs, ranked })).toBe(5);
  });

  it('takes a page once whatever its spelling: letter case, ".md" (twice over) or backslashes', () => {
    const tree: WorkspaceTree = ['a.md', 'A', 'b.md.md', 'b', ['F', 'x.md'], ['f', 'X'], 'g\\h', ['g', 'h.md'], 'c'];
    expect(ids({ tree })).toEqual(['a', 'b.md', 'F/x', 'g\\h', 'c']);
    expect([exploreCount({ ...inputs, tree }), treePageCount(tree)]).toEqual([5, 9]);
    expect(exploreCount({ ...inputs, tree, favorites: ['f/X', 'C.md'] })).toBe(3);
  });

  it('leaves a favourite given with ".md" out of the cards when it is ranked without', () => {
    expect(ids({ favorites: ['Plan.md'], ranked: [{ id: 'Plan', title: 'Plan' }] })).not.toContain('Plan');
  });

  it('makes a snippet of the loaded text and filters by title, id or snippet', () => {
    const documents = { 'Ideas.md': { content: '<p>Grow</p>\n\nthe <b>garden</b>' } };
    const cards = exploreCards({ ...inputs, documents }, Infinity);
    expect(cards.find((c) => c.page.id === 'Ideas')?.page.snippet).toBe('Grow  the  garden');
    expect(ids({ documents, filter: ' GARDEN ' })).toEqual(['Ideas']);
    expect(ids({ filter: 'work/' })).toEqual(['Work/Budget', 'Work/Notes']);
    expect(exploreCount({ ...inputs, filter: 'work/' })).toBe(2);
  });

  it('shows a folder favourite as a folder and opens a card by its tree path', () => {
    expect(favouriteItems(['Work', 'Plan.md', 'Plan', 'Projects'], TREE).map((f) => f.type)).toEqual(['folder', 'editor', 'editor']);
    const ranked = [{ id: 'Work/Budget' }, { id: 'Else/Page' }];
    expect(exploreCards({ ...inputs, ranked }, 3).map((c) => c.path)).toEqual([['Work', 'Budget.md'], ['Else', 'Page'], ['Plan.md']]);
    expect(treePagePath(['Plan', ['Work', 'Plan.md'], 'Plan.md'], 'Plan')).toEqual(['Plan.md']);
  });
});

describe('the age of a card', () => {
  const DAY = 86_400_000;
  it.each([
    [undefined, 'Recently'],
    ['soon', 'Recently'],
    [0, 'Recently'],
    [NOW - 30_000, 'Just now'],
    [NOW - 5 * 60_000, '5m ago'],
    [NOW - 3 * 3_600_000, '3h ago'],
    [NOW - DAY, 'Yesterday'],
    [NOW - 3 * DAY, '3d ago'],
    [NOW - 8 * DAY, '1w ago'],
    [String(Math.floor((NOW - 8 * DAY) / 1000)), '1w ago'],
    [(NOW - 8 * DAY) / 1000, '1w ago'],
    ['2026-02-24 12:00:00', '1w ago'],
    ['2026-02-24T12:00:00+00:00', '1w ago'],
    [NOW - 65 * DAY, '2mo ago'],
  ])('%j reads %j', (updatedAt, text) => expect(ageText(updatedAt, NOW)).toBe(text));

  it('greets by the hour', () => {
    expect([0, 11, 12, 17, 18, 23].map(greetingOf)).toEqual([
      'Good morning', 'Good morning', 'Good afternoon', 'Good afternoon', 'Good evening', 'Good evening',
    ]);
  });
});
