import { describe, expect, it } from 'vitest';
import { matchText, mergeRanges, pathBreadcrumb, sigilSwitch, stripSigils } from './search-match';
import { computeResults, type SearchEntity } from './search-results';

describe('matchText', () => {
  it.each([
    ['', 'Anything', 1, []],
    ['meeting', 'Meeting', 1000, [[0, 7]]],
    ['mee', 'Meeting notes', 850 + 87, [[0, 3]]],
    ['notes', 'Meeting notes', 750 + 87, [[8, 13]]],
    ['eting', 'Meeting', 650 - 2, [[2, 7]]],
    ['mn', 'meeting-notes', 600, [[0, 1], [8, 9]]],
    ['pmn', 'project/meeting_notes', 600, [[0, 1], [8, 9], [16, 17]]],
    ['mtg', 'meeting', 15, [[0, 1], [3, 4], [6, 7]]],
  ])('%j against %j scores %d', (query, text, score, ranges) => {
    expect(matchText(query, text)).toEqual({ score, ranges });
  });

  it.each([
    ['a two-character query that only fuzzy-matches', 'mg', 'meeting'],
    ['a gap above 8', 'ab', 'a123456789b'],
    ['a largest gap above 6', 'abc', 'a1234567bc'],
    ['a missing character', 'mtz', 'meeting'],
  ])('%s does not match', (_case, query, text) => {
    expect(matchText(query, text)).toBeNull();
  });

  it('joins touching and overlapping ranges', () => {
    expect(mergeRanges([[4, 5], [0, 2], [2, 3], [4, 6]])).toEqual([[0, 3], [4, 6]]);
  });
});

describe('sigils', () => {
  it.each([
    ['## work', 'taxonomy', 'work'],
    ['#work', 'documents', 'work'],
    ['[[[ Plan', 'documents', 'Plan'],
    ['&Intro', 'headings', 'Intro'],
    ['@@ call', 'actionables', 'call'],
    ['>! theme', 'commands', 'theme'],
    ['/ x', 'in_page', 'x'],
    ['  plain ', 'global', 'plain'],
  ] as const)('%j in lens %s searches %j', (text, lens, query) => {
    expect(stripSigils(text, lens)).toBe(query);
  });

  it.each([
    ['#', { lens: 'taxonomy', rest: '' }],
    ['[[ Plan', { lens: 'documents', rest: 'Plan' }],
    ['>theme', { lens: 'commands', rest: 'theme' }],
    ['plain', null],
  ])('typing %j in the global lens switches to %j', (text, switched) => {
    expect(sigilSwitch(text)).toEqual(switched);
  });

  it.each([
    ['Work/Plans/Q3.md', 'Work -> Plans -> Q3'],
    ['', 'Workspace Root'],
  ])('the breadcrumb of %j is %j', (path, crumb) => {
    expect(pathBreadcrumb(path)).toBe(crumb);
  });
});

const entity = (over: Partial<SearchEntity>): SearchEntity => ({
  id: over.title ?? 'x',
  kind: 'page',
  title: 'x',
  score: 0,
  mainAction: { label: 'Open in Editor', icon: 'file' },
  actions: [],
  ...over,
});
const search = (index: SearchEntity[], over: Partial<Parameters<typeof computeResults>[1]> = {}) =>
  computeResults(index, { query: '', lens: 'global', scopeMode: 'global', activePath: [], limit: 20, ...over });

describe('computeResults', () => {
  it.each([
    ['a completed task sits 300 below the same task open', { isCompleted: true }, -300],
    ['an overdue urgent task gets 130', { isOverdue: true, priority: 'urgent' }, 130],
    ['a high one 50', { priority: 'high' }, 50],
    ['a completed overdue one only loses', { isCompleted: true, isOverdue: true, priority: 'urgent' }, -300],
  ])('%s', (_case, task, boost) => {
    const [open] = search([entity({ kind: 'task', title: 'Call Ann' })], { query: 'call' }).results;
    const [other] = search([entity({ kind: 'task', title: 'Call Ann', ...task })], { query: 'call' }).results;
    expect(other.score - open.score).toBe(boost);
  });

  it('shows 20 of 45 matches and counts them all, then 40 after one step', () => {
    const index = Array.from({ length: 45 }, (_, i) => entity({ title: `Note ${i}` }));
    expect([search(index, { query: 'note' }).results.length, search(index, { query: 'note' }).total]).toEqual([20, 45]);
    expect(search(index, { query: 'note', limit: 40 }).results.length).toBe(40);
  });

  it('adds the subtitle at 0.4 and boosts the active page and its folder', () => {
    const index = [
      entity({ id: 'a', title: 'Alpha', subtitle: 'alpha', filePath: 'Other/Alpha' }),
      entity({ id: 'b', title: 'Alpha', filePath: 'Work/Beta' }),
      entity({ id: 'c', title: 'Alpha', filePath: 'Work/Plan' }),
    ];
    const { results } = search(index, { query: 'alpha', activePath: ['Work', 'Plan'] });
    expect(results.map((r) => [r.id, r.score])).toEqual([
      ['c', 2000],
      ['b', 1500],
      ['a', 1400],
    ]);
  });

  it.each([
    ['actionables', 'global', ['t', 'e']],
    ['commands', 'scoped', ['cmd']],
    ['global', 'scoped', ['p', 't']],
    ['in_page', 'global', ['p', 't']],
  ] as const)('lens %s in %s mode keeps %j', (lens, scopeMode, ids) => {
    const index = [
      entity({ id: 'p', title: 'Plan', filePath: 'Work/Plan' }),
      entity({ id: 't', kind: 'task', title: 'Plan task', filePath: 'Work/Plan' }),
      entity({ id: 'e', kind: 'event', title: 'Plan event', filePath: 'Home/Day' }),
      entity({ id: 'cmd', kind: 'command', title: 'Plan command' }),
    ];
    const { results } = search(index, { lens, scopeMode, activePath: ['Work', 'Plan'] });
    expect(results.map((r) => r.id).sort()).toEqual([...ids].sort());
  });

  it('drops duplicates by kind and id, and by kind, title and page', () => {
    const index = [
      entity({ id: 'a', title: 'Same', filePath: 'P' }),
      entity({ id: 'a', title: 'Other' }),
      entity({ id: 'b', title: 'same', filePath: 'P' }),
      entity({ id: 'c', kind: 'heading', title: 'Same', filePath: 'P' }),
    ];
    expect(search(index).results.map((r) => `${r.kind}:${r.id}`)).toEqual(['page:a', 'heading:c']);
  });
});
