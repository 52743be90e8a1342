import { describe, expect, it } from 'vitest';
import { cleanHeadingText, outlineHeadings, outlineTree } from './page-outline';

const PAGE = ['# Agenda', '', '```', '# not a heading', '```', '## Budget ##', 'text', '<h3 class="x">Risks &amp; <b>gaps</b></h3>', '## Budget', '~~~', '## fenced', '~~~'].join('\n');

describe('the page outline', () => {
  it('skips fenced lines, drops closing "#"s, reads HTML headings and keeps duplicate slugs', () => {
    expect(outlineHeadings(PAGE).map((h) => [h.level, h.text, h.slug, h.index])).toEqual([
      [1, 'Agenda', 'agenda', 0],
      [2, 'Budget', 'budget', 1],
      [3, 'Risks &amp; gaps', 'risks-amp-gaps', 2],
      [2, 'Budget', 'budget', 3],
    ]);
  });

  it('nests each heading under the nearest earlier one of a lower level', () => {
    const tree = outlineTree(PAGE);
    expect(tree).toHaveLength(1);
    expect(tree[0].children.map((c) => c.index)).toEqual([1, 3]);
    expect(tree[0].children[0].children[0].text).toBe('Risks &amp; gaps');
  });

  it.each([
    ['[Plan](plan.md) **now**', 'Plan now'],
    ['`code` and _this_', 'code and this'],
    ['Title ###   ', 'Title'],
    ['###', ''],
  ])('cleans %j to %j', (raw, clean) => expect(cleanHeadingText(raw)).toBe(clean));
});
