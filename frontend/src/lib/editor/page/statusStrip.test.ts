import { describe, expect, it } from 'vitest';
import { breadcrumbs, textCounts } from './statusStrip';

describe('status strip', () => {
  it.each([
    ['Plan', ['Plan']],
    ['A/B/Plan.md', ['A', 'B', 'Plan']],
    ['A/B/C/D/Plan', ['A', '...', 'D', 'Plan']],
  ])('breadcrumbs of %s', (path, crumbs) => {
    expect(breadcrumbs(path)).toEqual(crumbs);
  });

  it('counts words and characters without markup', () => {
    expect(textCounts('# Title\n- **bold** item\n<div data-type="x">in</div>')).toEqual({ words: 4, chars: 'Title\nbold item\n in '.length });
  });
});
