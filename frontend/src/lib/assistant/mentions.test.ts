import { describe, expect, it } from 'vitest';
import { defaultSidebarScope, type SidebarScope } from '$lib/scope/scope-record';
import { focusChip } from './focus-chip';
import { insertMention, mentionCandidates, mentionQueryAt, mentionsInPrompt, pickerRows } from './mentions';

const candidates = mentionCandidates([
  'Projects/Alpha.md',
  'Alpha Tracker.md',
  'C++ (draft).md',
  'Notes/Budget review.md',
  'Archive/Alpha.md',
  'Beta.md',
]);

describe('mention candidates', () => {
  it('keeps one entry per name, the first path, and marks trackers', () => {
    expect(candidates).toEqual([
      { name: 'Alpha', path: 'Projects/Alpha.md', type: 'note' },
      { name: 'Alpha Tracker', path: 'Alpha Tracker.md', type: 'tracker' },
      { name: 'C++ (draft)', path: 'C++ (draft).md', type: 'note' },
      { name: 'Budget review', path: 'Notes/Budget review.md', type: 'note' },
      { name: 'Beta', path: 'Beta.md', type: 'note' },
    ]);
  });
});

describe('mentions in a prompt', () => {
  it.each([
    ['quoted', 'Summarise @"Budget review" please', ['Budget review']],
    ['single quoted and bracketed', "Compare @'beta' with @[Alpha]", ['Beta', 'Alpha']],
    ['spaced after the at', 'What is in @ Budget review?', ['Budget review']],
    ['the longest name first', 'Open @Alpha Tracker now', ['Alpha Tracker', 'Alpha']],
    ['bare, by path', 'Look at @Projects/Alpha.md', ['Alpha']],
    ['a name with metacharacters', 'Rewrite @C++ (draft) and @"C++ (draft)"', ['C++ (draft)']],
    ['a name that only starts a word', 'See @Betamax', []],
    ['an unknown page', 'See @Gamma', []],
  ])('%s: %j', (_, prompt, names) => {
    expect(mentionsInPrompt(prompt, candidates)).toEqual(names);
  });
});

describe('the mention picker', () => {
  it.each([
    ['Look at @Alp', { query: 'Alp', anchor: 8 }],
    ['@', { query: '', anchor: 0 }],
    ['Look at @Budget re', { query: 'Budget re', anchor: 8 }],
    ['mail@Alp', null],
    ['Look at @C++', null],
  ])('%j opens %j', (before, query) => {
    expect(mentionQueryAt(before)).toEqual(query);
  });

  it('lists at most seven rows whose name or path holds the query', () => {
    const many = mentionCandidates(Array.from({ length: 10 }, (_, i) => `Alp ${i}.md`));
    expect(pickerRows(many, 'alp')).toHaveLength(7);
    expect(pickerRows(candidates, 'proj').map((c) => c.name)).toEqual(['Alpha']);
    expect(pickerRows(candidates, 'zzz')).toEqual([]);
  });

  it('picking replaces the typed mention and puts the caret after it', () => {
    expect(insertMention('See @Alp and more', 4, 8, 'Alpha')).toEqual({ text: 'See @Alpha  and more', caret: 11 });
  });
});

describe('the focus chip', () => {
  const scope = (partial: Partial<SidebarScope>): SidebarScope => ({ ...defaultSidebarScope(), ...partial });
  it.each([
    [undefined, ['Notes', 'Plan.md'], 'Focus: Workspace', 'Focus Scope: Entire Workspace'],
    [scope({ mode: 'follow_me' }), ['Notes', 'Plan.md'], 'Focus: Plan', 'Focus Scope: Current Page (Plan)'],
    [scope({ mode: 'follow_me' }), ['__home__'], 'Focus: Current Page', 'Focus Scope: Current Page (Current Page)'],
    [scope({ mode: 'manual', label: 'Manual (2 items)' }), [], 'Focus: Manual (2 items)', 'Focus Scope: Manual (2 items)'],
    [scope({ mode: 'manual', label: '' }), [], 'Focus: Manual Scope', 'Focus Scope: Manual Scope'],
  ])('%j on %j reads %j', (given, path, label, tooltip) => {
    expect(focusChip(given, path)).toEqual({ label, tooltip });
  });
});
