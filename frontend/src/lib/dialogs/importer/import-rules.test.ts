import { describe, expect, it } from 'vitest';
import { readImportResult, readScanSummary, startingProgress, barWidth } from './import-records';
import { droppedSourcePath, subfolderProblem, targetSubfolder } from './import-source';

const dropOf = (data: Record<string, string>) => ({ getData: (type: string) => data[type] ?? '' });

describe('a dropped source', () => {
  it.each([
    ['an absolute file URI', { 'text/uri-list': 'file:///home/ana/My%20Notes' }, '/home/ana/My Notes'],
    ['the first of several, after a comment line', { 'text/uri-list': '# dropped\r\nfile:///srv/a.zip\r\nfile:///srv/b.zip' }, '/srv/a.zip'],
    ['a trailing slash dropped', { 'text/uri-list': 'file:///srv/vault/' }, '/srv/vault'],
    ['a localhost URI', { 'text/uri-list': 'file://localhost/srv/vault' }, '/srv/vault'],
    ['a file URI given as plain text', { 'text/plain': 'file:///srv/notes.zip' }, '/srv/notes.zip'],
    ['a bare name, as a file object gives it', { 'text/plain': 'notes.zip' }, null],
    ['a relative path', { 'text/plain': 'Documents/vault' }, null],
    ['a web address', { 'text/uri-list': 'https://example.org/notes.zip' }, null],
    ['another host', { 'text/uri-list': 'file://server/share/vault' }, null],
    ['nothing', {}, null],
  ])('%s', (_, data, expected) => {
    expect(droppedSourcePath(dropOf(data))).toBe(expected);
  });
});

describe('the subfolder name', () => {
  it.each([
    ['Imported Notes', null],
    ['Archive/2024', null],
    ['Notes...', null],
    ['..', 'The folder name cannot contain "..".'],
    ['a/../b', 'The folder name cannot contain "..".'],
    [' .. ', 'The folder name cannot contain "..".'],
    ['a\\b', 'The folder name cannot contain "\\".'],
  ])('%j', (name, problem) => {
    expect(subfolderProblem(name)).toBe(problem);
  });

  it.each([
    ['subfolder', '  Imported Notes ', 'Imported Notes'],
    ['subfolder', '   ', null],
    ['root', 'Imported Notes', null],
  ] as const)('%s with %j sends %j', (destination, name, sent) => {
    expect(targetSubfolder(destination, name)).toBe(sent);
  });
});

describe('the records', () => {
  it('starts the progress at item 0 of the documents found, 0 found counting as 1', () => {
    expect(startingProgress(readScanSummary({ total_documents: 0 }))).toMatchObject({ current_index: 0, total_items: 1 });
    expect(startingProgress(readScanSummary({ total_documents: 12 }))).toMatchObject({ total_items: 12, percentage: 0 });
  });

  it('reads loose answers with missing fields as empty', () => {
    expect(readScanSummary({ total_documents: 3, detected_folders: ['a', 'b'] })).toEqual({
      total_documents: 3,
      total_attachments: 0,
      detected_folders: ['a', 'b'],
    });
    expect(readImportResult({ total_documents: 2, success: true })).toEqual({ total_documents: 2, total_attachments: 0, warnings: [], success: true });
  });

  it.each([[-5, 0], [42.4, 42.4], [140, 100]])('holds the bar of %d%% at %d', (percentage, width) => {
    expect(barWidth(percentage)).toBe(width);
  });
});
