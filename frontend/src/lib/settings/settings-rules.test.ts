import { describe, expect, it } from 'vitest';
import type { WorkspaceTag } from '$lib/tags/tag-records';
import { formatByteSize } from './byte-size';
import { settingsTabFor } from './settings-tabs';
import { managerTreeRows, parentChoices, searchManagerTags, tagNameProblem } from './tag-manager-rows';

describe('the settings tab a request opens', () => {
  it.each([
    ['TAGS', 'editor-workspace'],
    ['spellcheck', 'editor-workspace'],
    ['Editor', 'editor-workspace'],
    ['productivity', 'editor-workspace'],
    ['privacy', 'privacy-security'],
    ['SECURITY', 'privacy-security'],
    ['ai', 'network-ai'],
    ['about', 'about-support'],
    ['network-ai', 'network-ai'],
    ['no-such-tab', 'general'],
    ['', 'general'],
  ])('%j opens %j', (requested, tab) => {
    expect(settingsTabFor(requested)).toBe(tab);
  });
});

describe('byte sizes', () => {
  it.each([
    [0, '0 B'],
    [512, '512 B'],
    [1536, '1.5 KB'],
    [1048576, '1 MB'],
    [1234567, '1.18 MB'],
    [5 * 1024 ** 3, '5 GB'],
    [3 * 1024 ** 4, '3072 GB'],
  ])('%d bytes read %j', (bytes, text) => {
    expect(formatByteSize(bytes)).toBe(text);
  });
});

const tag = (id: string, parentId: string | null = null, description?: string): WorkspaceTag => ({
  id,
  name: id,
  color: '#000000',
  parentId,
  description,
});

const drawn = (tags: WorkspaceTag[], expanded: Record<string, boolean> = {}) =>
  managerTreeRows(tags, expanded).map((row) => `${'-'.repeat(row.depth)}${row.tag.id}`);

describe('the tag tree', () => {
  it.each([
    ['children under their parents, in the store order', [tag('a'), tag('b', 'a'), tag('c'), tag('d', 'b')], {}, ['a', '-b', '--d', 'c']],
    ['a collapsed tag hides what is below it', [tag('a'), tag('b', 'a'), tag('d', 'b')], { a: false }, ['a']],
    ['a missing parent puts the tag at the top', [tag('a', 'gone')], {}, ['a']],
    ['a two-tag cycle', [tag('a', 'b'), tag('b', 'a')], {}, ['a', 'b']],
    ['a tag that is its own parent, with a child', [tag('a', 'a'), tag('b', 'a')], {}, ['a', '-b']],
    ['a three-tag cycle with a child below it', [tag('x', 'z'), tag('y', 'x'), tag('z', 'y'), tag('k', 'y')], {}, ['x', 'y', '-k', 'z']],
  ])('%s', (_, tags, expanded, rows) => {
    expect(drawn(tags, expanded)).toEqual(rows);
  });

  it('draws 32 levels of a tree 40 deep', () => {
    const chain = Array.from({ length: 40 }, (_, i) => tag(`t${i}`, i === 0 ? null : `t${i - 1}`));
    const rows = managerTreeRows(chain, {});
    expect(rows).toHaveLength(32);
    expect(rows.at(-1)?.depth).toBe(31);
  });
});

describe('the tag form', () => {
  const tags = [tag('root'), tag('child', 'root'), tag('grandchild', 'child'), tag('other', null, 'University lecture notes')];

  it('offers neither the edited tag nor its descendants as its parent', () => {
    expect(parentChoices(tags, 'root').map((t) => t.id)).toEqual(['other']);
    expect(parentChoices(tags, null)).toHaveLength(4);
  });

  it('finds a tag by its description', () => {
    expect(searchManagerTags(tags, ' LECT ').map((t) => t.id)).toEqual(['other']);
  });

  it.each([
    ['  ##  ', null, 'Tag name cannot be empty.'],
    ['##Other', null, 'A tag named "Other" already exists.'],
    ['OTHER', 'other', null],
    ['##Deep-Work', null, null],
  ])('checks %j (editing %j)', (name, editing, problem) => {
    expect(tagNameProblem(name, tags, editing)).toBe(problem);
  });
});
