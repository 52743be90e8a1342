import { describe, expect, it } from 'vitest';
import { ageText, cardPath, explorePages, favouriteItems, greetingOf, pagesById } from './explore-pages';
import { flattenTree } from '$lib/tree/tree-rules';
import type { WorkspaceTree } from '$lib/client/types';

const NOW = Date.UTC(2026, 2, 4, 12);
const TREE: WorkspaceTree = ['Plan.md', ['Work', 'Budget.md', 'Notes.md'], 'Ideas.md', 'Projects'];

describe('the page cards', () => {
  const inputs = { pages: flattenTree(TREE), ranked: [], favorites: [], documents: {}, filter: '', now: NOW };

  it('lists the ranked pages first, then the rest in tree order, each once', () => {
    const ranked = [{ id: 'Work/Notes', title: 'Notes', updatedAt: 1 }, { id: 'work/notes.md', title: 'again' }];
    expect(explorePages({ ...inputs, ranked }).map((p) => p.id)).toEqual(['Work/Notes', 'Plan', 'Work/Budget', 'Ideas', 'Projects']);
  });

  it('leaves a favourite given with ".md" out of the cards when it is ranked without', () => {
    const pages = explorePages({ ...inputs, favorites: ['Plan.md'], ranked: [{ id: 'Plan', title: 'Plan' }] });
    expect(pages.map((p) => p.id)).not.toContain('Plan');
  });

  it('makes a snippet of the loaded text and filters by title, id or snippet', () => {
    const documents = { 'Ideas.md': { content: '<p>Grow</p>\n\nthe <b>garden</b>' } };
    const pages = explorePages({ ...inputs, documents });
    expect(pages.find((p) => p.id === 'Ideas')?.snippet).toBe('Grow  the  garden');
    expect(explorePages({ ...inputs, documents, filter: ' GARDEN ' }).map((p) => p.id)).toEqual(['Ideas']);
    expect(explorePages({ ...inputs, filter: 'work/' }).map((p) => p.id)).toEqual(['Work/Budget', 'Work/Notes']);
  });

  it('shows a folder favourite as a folder and opens a card by its tree path', () => {
    const pages = flattenTree(TREE);
    expect(favouriteItems(['Work', 'Plan.md', 'Plan', 'Projects'], pages).map((f) => f.type)).toEqual(['folder', 'editor', 'editor']);
    expect(cardPath('Work/Budget', pagesById(pages))).toEqual(['Work', 'Budget.md']);
    expect(cardPath('Else/Page', pagesById(pages))).toEqual(['Else', 'Page']);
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
