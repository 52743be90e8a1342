import { describe, expect, it } from 'vitest';
import { beginOwnDrag, dropFolder, dropPosition, endOwnDrag, isDraggedRow, takeOwnDrag } from './tree-drag';

describe('page tree drops', () => {
  it.each([
    [true, 0.2, 'above'],
    [true, 0.5, 'inside'],
    [true, 0.8, 'below'],
    [false, 0.49, 'above'],
    [false, 0.5, 'below'],
  ] as const)('a drop on a %s row at %d of its height goes %s', (isFolder, fraction, position) => {
    expect(dropPosition(isFolder, fraction)).toBe(position);
  });

  it.each([
    ['Projects', 'inside', true, 'Projects'],
    ['Projects', 'above', true, ''],
    ['Projects/Plan', 'below', false, 'Projects'],
    ['Projects/Sub', 'inside', true, 'Projects/Sub'],
  ] as const)('a drop on %s (%s) lands in %j', (row, position, isFolder, folder) => {
    expect(dropFolder(row, position, isFolder)).toBe(folder);
  });

  it('gives a dragged folder and everything inside it no drop target', () => {
    expect([isDraggedRow('A', ['A']), isDraggedRow('A/b/c', ['A']), isDraggedRow('AB', ['A'])]).toEqual([true, true, false]);
  });

  it('moves only what our own drag began, once', () => {
    expect(takeOwnDrag()).toBeNull();
    beginOwnDrag(['A', 'B']);
    expect(takeOwnDrag()).toEqual(['A', 'B']);
    expect(takeOwnDrag()).toBeNull();
    beginOwnDrag(['A']);
    endOwnDrag();
    expect(takeOwnDrag()).toBeNull();
  });
});
