import { describe, expect, test } from 'vitest';
import { expandEntityShortcodes } from './entity-shortcodes';
import { headingSlug } from './heading-slug';
import { normalizeNoteLines } from './normalize-note-lines';
import { safeColour, safeCoverGradient, safeLength } from './style-values';

describe('normalizeNoteLines', () => {
  test.each([
    ['CR LF and one final line break', 'a\r\nb\r\n', 'a\nb'],
    ['blank lines before content', '\nx', '<p></p>\n\nx'],
    ['a run of blank lines after content', 'a\n\n\nb', 'a\n\n<p></p>\n\nb'],
    ['a trailing backslash (a hard break) stays', 'a  \\\nb\\\\', 'a  \\\nb\\\\'],
    ['a reversed link outside code', '(https://x.example/a)[x] `(https://y.example)[y]`', '[x](https://x.example/a) `(https://y.example)[y]`'],
    ['two spaces per level', '- a\n  - b\n    - c', '- a\n  - b\n    - c'],
    ['four spaces per level', '- a\n    - b\n        - c', '- a\n  - b\n    - c'],
    ['an ordered parent', '1. a\n    1. b\n            1. c', '1. a\n   1. b\n      1. c'],
    ['a tab and extra spaces after the marker', '- a\n\t-   b', '- a\n  - b'],
    ['a heading under a paragraph line', 'text\n## h', 'text\n\n## h'],
    ['blank lines inside a list and after it', '1. a\n\n\n2. b\n\n\n   more\n\n\nafter', '1. a\n\n\n2. b\n\n\n   more\n\n<p></p>\n\nafter'],
    ['blank lines inside indented code', 'x\n\n    a\n\n\n    b', 'x\n\n    a\n\n\n    b'],
    ['indented code is left alone', 'x\n\n    -   a\n    1.  b', 'x\n\n    -   a\n    1.  b'],
    ['an item\'s lines move with it', '1.  a\n\n        code\n    ```\n      b\n    ```', '1. a\n\n       code\n   ```\n     b\n   ```'],
    ['fenced code is left alone', '```\n\n\n  - x\n~~~\n```', '```\n\n\n  - x\n~~~\n```'],
    ['a longer fence is closed only by one as long', '````\n```\n\n\n````\n\n\nz', '````\n```\n\n\n````\n\n<p></p>\n\nz'],
    ['display math is left alone', '$$\na\n\n\nb\n$$', '$$\na\n\n\nb\n$$'],
    ['a one-line "$$" opens no region', '$$x$$\n\n\ny', '$$x$$\n\n<p></p>\n\ny'],
    ['HTML code is left alone, a code span naming it is not', '<pre>\n\n\n</pre>\n`<pre>`\n\n\nq', '<pre>\n\n\n</pre>\n`<pre>`\n\n<p></p>\n\nq'],
  ])('%s', (_name, input, expected) => {
    expect(normalizeNoteLines(input)).toBe(expected);
    expect(normalizeNoteLines(normalizeNoteLines(input))).toBe(normalizeNoteLines(input));
  });
});

describe('expandEntityShortcodes', () => {
  test('cards, inline items and callouts outside code; code untouched', () => {
    const out = expandEntityShortcodes(
      ':::event-card[Launch]{date="2025-04-01" start=09:30}\nAgenda `x`\n:::\n::task[Call]{status=DONE}\n> [!tip]\n```\n::task[kept]\n```',
    );
    expect(out).toMatch(/^<div data-type="kestry-block-entity" data-entity-type="event" data-id="draft_ev_\d+_[0-9a-z]{5}" data-title="Launch" data-description="Agenda%20%60x%60" data-date="2025-04-01T09:30" data-completed="false" data-priority="none" data-forward-shell="true"><\/div>\n/);
    expect(out).toMatch(/<span data-type="kestry-inline-entity" data-entity-type="task" data-id="draft_task_[^"]+" data-title="Call" data-date="" data-completed="true" data-priority="none" data-forward-shell="true"><\/span>/);
    expect(out).toContain('> **Tip:**');
    expect(out).toContain('```\n::task[kept]\n```');
  });
});

test('headingSlug', () => {
  expect(headingSlug('Project Plan: Q3 (final)')).toBe('project-plan-q3-final');
  expect(headingSlug('  Ünïcode — and__under  ')).toBe('ncode-and-under');
});

test.each([
  [safeLength('50%', '100%'), '50%'],
  [safeLength('12.5rem', '100%'), '12.5rem'],
  [safeLength('auto', '100%'), 'auto'],
  [safeLength('100%;color:red', '100%'), '100%'],
  [safeLength('calc(1px)', 'auto'), 'auto'],
  [safeColour('#a1b2c3'), '#a1b2c3'],
  [safeColour('rgba(1, 2, 3, 0.5)'), 'rgba(1, 2, 3, 0.5)'],
  [safeColour('rebeccapurple'), 'rebeccapurple'],
  [safeColour('red;position:fixed'), null],
  [safeColour('url(x)'), null],
  [safeCoverGradient('linear-gradient(to right, #1B365D, #7A2048)'), 'linear-gradient(to right, #1B365D, #7A2048)'],
  [safeCoverGradient('linear-gradient(red, blue); x: y'), null],
  [safeCoverGradient('linear-gradient(url(x), red)'), null],
])('style value %#', (got, expected) => {
  expect(got).toBe(expected);
});
