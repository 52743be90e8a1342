import { describe, expect, it } from 'vitest';
import { stripFolderNameCharacters } from '$lib/stores/folder-names';
import { joinWorkspacePath } from '$lib/stores/workspace-paths';
import { createProblem } from '../workspace-location';
import {
  importedLine,
  launchFailureText,
  onboardingDownloadPercent,
  onboardingProgressText,
  parentRefusalText,
  stepMark,
  workspaceRefusalText,
  type OnboardingStep,
} from './onboarding-rules';

const DOCUMENTS = '/home/ann/Documents';

describe('the folder step', () => {
  it.each([
    ['con', DOCUMENTS, '"con" is a reserved system folder name.'],
    ['LPT1', DOCUMENTS, '"LPT1" is a reserved system folder name.'],
    ['   ', DOCUMENTS, 'Workspace folder name cannot be empty.'],
    ['..', DOCUMENTS, 'Invalid folder name.'],
    ['field-notes', '  ', 'Please select a parent directory.'],
    ['con', '', '"con" is a reserved system folder name.'],
    ['field-notes', DOCUMENTS, null],
  ])('checks the name %j under %j before anything is made', (name, parent, problem) => {
    expect(createProblem(parent, name)).toBe(problem);
  });

  it.each([
    ['field:notes', 'fieldnotes', `${DOCUMENTS}/fieldnotes`],
    ['a "b" <c>?', 'a b c', `${DOCUMENTS}/a b c`],
    ['My Notes ', 'My Notes ', `${DOCUMENTS}/My Notes`],
  ])('takes %j as typed into the field as %j, to be made at %j', (typed, shown, destination) => {
    const kept = stripFolderNameCharacters(typed);
    expect([kept, joinWorkspacePath(DOCUMENTS, kept)]).toEqual([shown, destination]);
  });

  it.each([
    ['Cannot use /etc as a workspace', 'Cannot use /etc as a workspace'],
    ['Internal error: no such file', 'Cannot use this directory as a workspace. Please select or create a dedicated folder.'],
    ['Cannot use C:\\Windows', 'Cannot use this directory as a workspace. Please select or create a dedicated folder.'],
    ['', 'Cannot use this directory as a workspace. Please select or create a dedicated folder.'],
  ])('shows the refusal %j as %j', (message, shown) => {
    expect(workspaceRefusalText(message)).toBe(shown);
  });

  it.each([
    ['Cannot use / as a workspace parent', 'Cannot use / as a workspace parent'],
    ['', 'Cannot use system or root directory as a workspace parent. Please select a dedicated folder.'],
  ])('shows the refused parent %j as %j', (message, shown) => {
    expect(parentRefusalText(message)).toBe(shown);
  });
});

describe('the launch', () => {
  it.each([
    ['Insufficient disk space for the workspace', 'Insufficient disk space for the workspace'],
    [new Error('Checksum mismatch'), 'Checksum mismatch'],
    ['Connection timed out', 'Connection unavailable while downloading required assets. Please check your network and try again.'],
    ['The machine is OFFLINE', 'Connection unavailable while downloading required assets. Please check your network and try again.'],
    ['Permission denied', 'Unable to finalize workspace setup. Please try again later.'],
    [null, 'Unable to finalize workspace setup. Please try again later.'],
  ])('shows the failure %j as %j', (failure, shown) => {
    expect(launchFailureText(failure)).toBe(shown);
  });
});

describe('the step indicator', () => {
  it.each([
    [0, ['ahead', 'ahead', 'ahead', 'ahead']],
    [1, ['current', 'ahead', 'ahead', 'ahead']],
    [3, ['done', 'done', 'current', 'ahead']],
    [4, ['done', 'done', 'done', 'current']],
  ] as const)('on step %i marks the four circles %j', (current, marks) => {
    expect([1, 2, 3, 4].map((index) => stepMark(index, current as OnboardingStep))).toEqual(marks);
  });
});

describe('the import step', () => {
  it.each([
    [12, 3, 'Imported 12 notes and 3 attachments into your workspace.'],
    [1, 1, 'Imported 1 note and 1 attachment into your workspace.'],
    [0, 0, 'Imported 0 notes and 0 attachments into your workspace.'],
  ])('counts %i notes and %i attachments', (notes, attachments, line) => {
    expect(importedLine({ total_documents: notes, total_attachments: attachments })).toBe(line);
  });
});

describe('the model download view', () => {
  const both = { toval: true, oskel: true };
  const tovalOnly = { toval: true, oskel: false };
  it.each([
    ['toval', 100, both, 35],
    ['oskel', 50, both, 68],
    ['oskel', 100, both, 99],
    ['toval', 0, both, 2],
    ['toval', 0.4, tovalOnly, 2],
    ['toval', 42.6, tovalOnly, 43],
    ['toval', 100, tovalOnly, 99],
    ['toval', Number.NaN, tovalOnly, 2],
  ])('%s at %d%% with %j puts the bar at %d', (modelId, percent, chosen, bar) => {
    expect(onboardingDownloadPercent(modelId, percent, chosen)).toBe(bar);
  });

  it.each([
    [{ modelId: 'toval', stage: 'downloading', downloadedBytes: 1024 ** 3, totalBytes: 2.5 * 1024 ** 3 }, 'Downloading Toval weights (1.00 GB / 2.50 GB)...'],
    [{ modelId: 'oskel', stage: 'verifying', downloadedBytes: 5, totalBytes: 5 }, 'Verifying Oskel SHA-256 cryptographic checksum...'],
    [{ modelId: 'oskel' }, 'Downloading Oskel weights (0.00 GB / 0.00 GB)...'],
  ])('%j reads %j', (event, text) => {
    expect(onboardingProgressText(event)).toBe(text);
  });
});
