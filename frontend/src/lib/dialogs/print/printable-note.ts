// A page as the export sends it: its stored text read the way the editor reads it (the same
// node set, with no view on screen), written out as HTML, its formulas typeset.
import { Editor } from '@tiptap/core';
import { NOTE_PARSE_OPTIONS, noteSchemaExtensions, prepareNoteForEditor } from '$lib/editor';
import { typesetHtml } from './print-typesetting';

export const EMPTY_DOCUMENT = '<p>Empty document</p>';

export function noteHtml(text: string): string {
  const editor = new Editor({ extensions: noteSchemaExtensions(), content: prepareNoteForEditor(text), parseOptions: NOTE_PARSE_OPTIONS });
  try {
    return editor.getHTML();
  } finally {
    editor.destroy();
  }
}

/** The document text of the export. */
export function printableHtml(text: string): string {
  return typesetHtml(text.trim() ? noteHtml(text) : EMPTY_DOCUMENT);
}

/** The page's name: the last part of its id. */
export const pageName = (pageId: string): string => pageId.split('/').pop() ?? '';

/** The suggested file: the title in lower case, each run of blanks one "_". */
export const exportFileName = (title: string): string => `${title.toLowerCase().replace(/\s+/g, '_')}.pdf`;
