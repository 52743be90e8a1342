import { describe, expect, it } from 'vitest';
import { manualScopePagePaths } from './manual-scope';

const TAGS = [{ id: 'tag_proj', name: 'Projects' }];
const findTag = (value: string) => TAGS.find((t) => t.id === value || t.name.toLowerCase() === value.toLowerCase());

const documents = {
  'Work/Plan.md': { content: '# Plan\nShip it #Projects soon' },
  'Boards/Sprint': { content: JSON.stringify({ tags: [{ id: 'tag_proj', name: 'Projects' }], cards: [] }) },
  'Boards/Cards': { content: JSON.stringify({ tags: [], cards: [{ title: 'x', tags: ['PROJECTS'] }] }) },
  'Notes/Nested': { content: 'filed under (#area/projects) here' },
  'Notes/Mail': { content: 'write to a@b.com#projects and #projectsX' },
  'Notes/Empty': { content: '' },
};

describe('the pages of a manual scope', () => {
  it.each([
    ['nothing selected', { pageIds: [], folderIds: [], tagIds: [] }, []],
    [
      'a folder with the pages the selector added',
      { pageIds: ['Work/Plan.md', 'Work/Todo'], folderIds: ['Work/'], tagIds: [] },
      ['Work/Plan', 'Work/Plan.md', 'Work/Todo', 'Work/Todo.md', 'Work', 'Work.md'],
    ],
    [
      'a tag: in JSON tags and card tags, as a hashtag and as the last part of a nested one',
      { pageIds: [], folderIds: [], tagIds: ['tag_proj'] },
      ['Work/Plan', 'Work/Plan.md', 'Boards/Sprint', 'Boards/Sprint.md', 'Boards/Cards', 'Boards/Cards.md', 'Notes/Nested', 'Notes/Nested.md'],
    ],
  ])('%s', (_case, selections, expected) => {
    expect(manualScopePagePaths(selections, documents, findTag)).toEqual(expected);
  });

  it('answers nothing without selections', () => {
    expect(manualScopePagePaths(undefined, documents, findTag)).toEqual([]);
  });
});
