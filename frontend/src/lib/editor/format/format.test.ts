import { Editor } from '@tiptap/core';
import { describe, expect, test } from 'vitest';
import { noteSchemaExtensions } from '../extensions/editorExtensions';
import { NOTE_PARSE_OPTIONS, noteTextOf } from './noteMarkdown';
import { prepareNoteForEditor } from './prepareNoteForEditor';

function load(text: string): Editor {
  return new Editor({ extensions: noteSchemaExtensions(), content: prepareNoteForEditor(text), parseOptions: NOTE_PARSE_OPTIONS });
}

test('smoke', () => {
  const e = load('# Title\n\nHello **world** $x^2$ and \\$5\n\n- a\n  - b\n\n| a | b |\n| --- | --- |\n| c | d |\n\n$$\nE=mc^2\n$$');
  console.log(JSON.stringify(e.getJSON()));
  console.log(noteTextOf(e));
});
