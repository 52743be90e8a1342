import { expect, test } from 'vitest';
import { SEPARATOR_MESSAGE, validateNoteTitle } from './validate-note-title';

const check = { folder: 'Projects', currentName: 'Plan', exists: (_f: string, n: string) => ['plan', 'notes'].includes(n.toLowerCase()) };

test.each([
  ['', null],
  ['Plan', null],
  ['plan', null],
  ['PLAN.md', null],
  ['Roadmap', null],
  ['Notes', '"Notes" already exists at this level'],
  ['notes.md', '"notes.md" already exists at this level'],
  ['a/b', SEPARATOR_MESSAGE],
  ['..\\up', SEPARATOR_MESSAGE],
  ['/', SEPARATOR_MESSAGE],
])('title %j', (entered, message) => {
  expect(validateNoteTitle(entered, check)).toBe(message);
});
