import { describe, expect, it } from 'vitest';
import { dropZoneAt, splitRatio } from './pane-drop';

describe('tab drop zones', () => {
  it.each([
    [0.1, 0.5, 'left'],
    [0.9, 0.5, 'right'],
    [0.5, 0.1, 'top'],
    [0.5, 0.95, 'bottom'],
    [0.5, 0.5, 'center'],
    [0.3, 0.3, 'center'],
    [0.1, 0.1, 'left'], // a corner tie goes to the left edge
    [0.9, 0.9, 'right'],
  ] as const)('x %s, y %s -> %s', (x, y, zone) => {
    expect(dropZoneAt(x, y)).toBe(zone);
  });
});

describe('separator ratio', () => {
  it('follows the pointer and stops at 10% and 90%', () => {
    expect([splitRatio(300, 1000), splitRatio(-50, 1000), splitRatio(1000, 1000), splitRatio(10, 0)]).toEqual([0.3, 0.1, 0.9, 0.5]);
  });
});
