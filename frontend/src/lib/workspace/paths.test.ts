import { describe, expect, it } from 'vitest';
import { cleanWorkspaceSelectedPath, getPageNameFromPath, normalizeWorkspacePath } from './paths';

describe('path helpers', () => {
  it.each([
    ['C:\\Work\\Notes\\', 'c:/work/notes'],
    ['/Home/Ann/Notes//', '/home/ann/notes'],
    ['', ''],
  ])('normalizeWorkspacePath(%j) is %j', (path, expected) => {
    expect(normalizeWorkspacePath(path)).toBe(expected);
  });

  it.each([
    ['  /home/ann/Notes/.kestry/ ', '/home/ann/Notes'],
    ['C:\\Notes\\.kestry', 'C:\\Notes'],
    ['/home/ann/.kestry-notes', '/home/ann/.kestry-notes'],
    [null, ''],
  ])('cleanWorkspaceSelectedPath(%j) is %j', (path, expected) => {
    expect(cleanWorkspaceSelectedPath(path)).toBe(expected);
  });

  it.each([
    ['Notes/Plan.md', 'Plan'],
    [['Notes', 'Plan.MD'], 'Plan'],
    ['__home__', 'Home'],
    [['Notes', ''], 'Home'],
    ['__tracker__', 'Tracker'],
    ['__calendar__', 'Calendar'],
    ['', null],
    ['Notes/ .md', null],
  ])('getPageNameFromPath(%j) is %j', (path, expected) => {
    expect(getPageNameFromPath(path as string)).toBe(expected);
  });
});
