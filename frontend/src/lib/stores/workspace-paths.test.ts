import { describe, expect, it } from 'vitest';
import { formatDuration } from './format-duration';
import { sanitizeFolderName, stripFolderNameCharacters, validateFolderName } from './folder-names';
import { joinWorkspacePath, shortenPathForDisplay, splitWorkspacePath } from './workspace-paths';

const CHARACTERS_ERROR = 'Workspace name cannot contain any of the following characters: / \\ : * ? " < > |';

describe('folder names', () => {
  it.each([
    ['Notes', null],
    ['  ', 'Workspace folder name cannot be empty.'],
    ['a:b', CHARACTERS_ERROR],
    ['a/b', CHARACTERS_ERROR],
    ['..', 'Invalid folder name.'],
    [' . ', 'Invalid folder name.'],
    ['COM1', '"COM1" is a reserved system folder name.'],
    ['nul', '"nul" is a reserved system folder name.'],
    ['com10', null],
    ['x'.repeat(255), null],
    ['x'.repeat(256), 'Folder name is too long (maximum 255 characters).'],
  ])('validateFolderName(%j)', (name, error) => {
    const result = validateFolderName(name);
    expect(result).toEqual(error === null ? { valid: true } : { valid: false, error });
  });

  it('gives the same answer on every call', () => {
    expect(validateFolderName('a:b').valid).toBe(false);
    expect(validateFolderName('a:b').valid).toBe(false);
  });

  it('strips the forbidden characters', () => {
    expect(sanitizeFolderName(' My:Notes? ')).toBe('MyNotes');
    expect(stripFolderNameCharacters(' My:Notes? ')).toBe(' MyNotes ');
  });
});

describe('workspace paths', () => {
  it.each([
    ['C:/Users/ann/Documents/', 'My:Notes', 'C:\\Users\\ann\\Documents\\MyNotes'],
    ['/home/ann/Documents/', 'Notes', '/home/ann/Documents/Notes'],
    ['/', 'Notes', '/Notes'],
    ['', 'Notes', 'Notes'],
    ['/home/ann', ' :: ', '/home/ann'],
    ['', '', ''],
  ])('joinWorkspacePath(%j, %j) is %j', (parent, name, expected) => {
    expect(joinWorkspacePath(parent, name)).toBe(expected);
  });

  it.each([
    ['', { parentDir: '', workspaceName: 'kestry-workspace' }],
    ['/home/ann/Notes/', { parentDir: '/home/ann', workspaceName: 'Notes' }],
    ['C:\\Users\\ann\\Notes', { parentDir: 'C:\\Users\\ann', workspaceName: 'Notes' }],
    ['C:/Work/Notes', { parentDir: 'C:\\Work', workspaceName: 'Notes' }],
    ['/Notes', { parentDir: '/', workspaceName: 'Notes' }],
    ['Notes', { parentDir: '', workspaceName: 'Notes' }],
    ['/home/ann/:?', { parentDir: '/home/ann', workspaceName: 'kestry-workspace' }],
  ])('splitWorkspacePath(%j)', (path, expected) => {
    expect(splitWorkspacePath(path)).toEqual(expected);
  });

  it.each([
    ['', ''],
    ['C:\\Users\\ann\\Documents\\Work\\Notes', 'C:\\Users\\ann\\...\\Work\\Notes'],
    ['C:\\Users\\ann\\Notes', 'C:\\Users\\ann\\Notes'],
    ['D:\\Data\\Notes', 'D:\\Data\\Notes'],
    ['D:/Data/Deep/Work/Notes', 'D:\\...\\Work\\Notes'],
    ['\\\\server\\share\\folder', '\\\\server\\share\\folder'],
    ['\\\\server\\share\\a\\b\\c', '\\\\server\\share\\...\\b\\c'],
    ['\\\\server\\share\\Users\\ann\\a\\b\\c', '\\\\server\\share\\Users\\ann\\...\\b\\c'],
    ['/home/ann/Documents/Work/Notes', '/home/ann/.../Work/Notes'],
    ['/home/ann/Notes', '/home/ann/Notes'],
    ['/srv/data/notes/work', '/.../notes/work'],
    ['/srv/notes', '/srv/notes'],
    ['~/a/b/c/d', '~/.../c/d'],
    ['~/a/b', '~/a/b'],
    ['a/b/c/d/e', 'a/.../d/e'],
  ])('shortenPathForDisplay(%j) is %j', (path, expected) => {
    expect(shortenPathForDisplay(path)).toBe(expected);
  });

  it.each([
    [0, '0 seconds'],
    [-5, '0 seconds'],
    [1, '1 second'],
    [45, '45 seconds'],
    [60, '1 minute'],
    [90, '1m 30s'],
    [120, '2 minutes'],
  ])('formatDuration(%d) is %j', (seconds, expected) => {
    expect(formatDuration(seconds)).toBe(expected);
  });
});
