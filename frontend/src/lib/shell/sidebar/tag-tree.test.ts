import { describe, expect, it } from 'vitest';
import type { WorkspaceTag } from '$lib/tags/tag-records';
import { hierarchyRows, orphanTags, rootTags, searchTags } from './tag-tree';

const tag = (id: string, parentId: string | null = null): WorkspaceTag => ({ id, name: id, color: '#000', parentId });

describe('the tag filter list', () => {
  const tags = [tag('school'), tag('cs101', 'school'), tag('lost', 'deleted-parent'), tag('reading'), tag('lab', 'cs101')];

  it('treats a tag whose parent was deleted as a root tag', () => {
    expect(rootTags(tags).map((t) => t.id)).toEqual(['school', 'lost', 'reading']);
    expect(orphanTags(tags).map((t) => t.id)).toEqual(['lost', 'reading']);
  });

  it('draws hierarchies with their depth and hides the children of a collapsed tag', () => {
    expect(hierarchyRows(tags, new Set()).map((r) => [r.tag.id, r.depth, r.hasChildren])).toEqual([
      ['school', 0, true],
      ['cs101', 1, true],
      ['lab', 2, false],
    ]);
    expect(hierarchyRows(tags, new Set(['cs101'])).map((r) => r.tag.id)).toEqual(['school', 'cs101']);
  });

  it('shows only the first nine levels of a chain of twelve', () => {
    const chain = Array.from({ length: 12 }, (_, i) => tag(`t${i}`, i === 0 ? null : `t${i - 1}`));
    const rows = hierarchyRows(chain, new Set());
    expect(rows).toHaveLength(9);
    expect(rows.at(-1)?.depth).toBe(8);
  });

  it('never loops on tags that name each other as parents', () => {
    const loop = [tag('root'), tag('a', 'root'), { ...tag('b', 'a') }, { ...tag('root2', 'b') }];
    loop[0].parentId = 'root2';
    expect(hierarchyRows([...loop, tag('x')], new Set())).toEqual([]);
    expect(searchTags(loop, 'OO').map((t) => t.id)).toEqual(['root', 'root2']);
  });
});
