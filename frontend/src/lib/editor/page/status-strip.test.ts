import { describe, expect, it } from 'vitest';
import { breadcrumbs, textCounts } from './status-strip';

describe('status strip', () => {
  it.each([
    ['Plan', ['Plan'], [['Plan']]],
    ['A/B/Plan.md', ['A', 'B', 'Plan'], [['A'], ['A', 'B'], ['A', 'B', 'Plan.md']]],
    ['A\\B\\C\\D\\Plan', ['A', '...', 'D', 'Plan'], [['A'], null, ['A', 'B', 'C', 'D'], ['A', 'B', 'C', 'D', 'Plan']]],
  ])('breadcrumbs of %s, each opening its part of the path', (path, labels, parts) => {
    expect(breadcrumbs(path).map((c) => c.label)).toEqual(labels);
    expect(breadcrumbs(path).map((c) => c.parts)).toEqual(parts);
  });

  it('counts words and characters without markup', () => {
    expect(textCounts('# Title\n- **bold** item\n<div data-type="x">in</div>')).toEqual({ words: 4, chars: 'Title\nbold item\n in '.length });
  });
});
