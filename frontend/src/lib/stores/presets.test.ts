import { describe, expect, it } from 'vitest';
import { COLOR_PRESETS, DEFAULT_TAG_ITEMS, colorPresetFor, priorityPreset, statusPreset } from './presets';

describe('presets', () => {
  it.each([
    ['In-Progress', 'inprogress'],
    ['in progress', 'inprogress'],
    ['TO_DO', 'todo'],
    ['Done', 'done'],
    ['completed', 'none'],
    [undefined, 'none'],
  ])('statusPreset(%j) is %s', (value, id) => {
    expect(statusPreset(value).id).toBe(id);
  });

  it.each([
    ['  HIGH ', 'high'],
    ['urgent', 'urgent'],
    ['critical', 'none'],
    ['', 'none'],
    ['toString', 'none'],
  ])('priorityPreset(%j) is %s', (value, id) => {
    expect(priorityPreset(value).id).toBe(id);
  });

  it.each([
    ['burgundy', 'burgundy'],
    [' Oxford ', 'oxford'],
    ['#5c7365', 'sage'],
    ['#E55285', 'burgundy'],
    ['magenta', undefined],
  ])('colorPresetFor(%j) is %s', (value, id) => {
    expect(colorPresetFor(value)?.id).toBe(id);
  });

  it('has twelve colour presets and default tags whose parents exist', () => {
    expect(COLOR_PRESETS.map((p) => p.id)).toHaveLength(12);
    const ids = new Set(DEFAULT_TAG_ITEMS.map((t) => t.id));
    expect(DEFAULT_TAG_ITEMS).toHaveLength(9);
    for (const tag of DEFAULT_TAG_ITEMS) {
      if (tag.parentId) expect(ids.has(tag.parentId)).toBe(true);
      expect(colorPresetFor(tag.color)).toBeDefined();
    }
  });
});
