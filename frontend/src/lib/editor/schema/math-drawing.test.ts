import { Editor } from '@tiptap/core';
import { afterEach, expect, test } from 'vitest';
import { noteEditorExtensions } from '../extensions/editor-extensions';
import { NOTE_PARSE_OPTIONS } from '../format/note-markdown';
import { DRAWN_AT_ONCE } from './math-typesetting';

const editors: Editor[] = [];
afterEach(() => {
  for (const e of editors.splice(0)) e.destroy();
});

const drawn = (e: Editor): boolean[] => [...e.view.dom.querySelectorAll('.kestry-math-inline')].map((el) => el.querySelector('.katex') !== null);

/** Waits (a while at most) for the slices after a drawing to have drawn every formula. */
async function settle(e: Editor): Promise<void> {
  for (let waited = 0; waited < 3000 && !drawn(e).every(Boolean); waited += 20) await new Promise((r) => setTimeout(r, 20));
}

test("a note's first formulas are drawn at once, the others in the slices after it, typeset before or not", async () => {
  const element = document.createElement('div');
  document.body.appendChild(element);
  const e = new Editor({ element, extensions: noteEditorExtensions(), parseOptions: NOTE_PARSE_OPTIONS });
  editors.push(e);
  const note = Array.from({ length: DRAWN_AT_ONCE + 8 }, (_, i) => `formula $x_{${i}}$`).join('\n\n');

  e.commands.setNoteText(note, { emitUpdate: false });
  expect(drawn(e).filter(Boolean)).toHaveLength(0);
  await settle(e);
  expect(drawn(e).every(Boolean)).toBe(true);

  // the same note again: every formula has its typeset form
  e.commands.setNoteText('', { emitUpdate: false });
  e.commands.setNoteText(note, { emitUpdate: false });
  expect(drawn(e)).toEqual(Array.from({ length: DRAWN_AT_ONCE + 8 }, (_, i) => i < DRAWN_AT_ONCE));
  await settle(e);
  expect(drawn(e).every(Boolean)).toBe(true);
});
