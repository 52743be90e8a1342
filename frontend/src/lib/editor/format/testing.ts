import { Editor, type JSONContent } from '@tiptap/core';
import { noteSchemaExtensions } from '../extensions/editorExtensions';
import { NOTE_PARSE_OPTIONS, noteTextOf } from './noteMarkdown';
import { prepareNoteForEditor } from './prepareNoteForEditor';

/** A headless editor with the note schema and format, for tests of the format. */
export function editorWith(content: string | JSONContent = ''): Editor {
  const prepared = typeof content === 'string' ? prepareNoteForEditor(content) : content;
  return new Editor({ extensions: noteSchemaExtensions(), content: prepared, parseOptions: NOTE_PARSE_OPTIONS });
}

/** Stored text → document, as the page editor loads a note. */
export function load(text: string): JSONContent {
  const editor = editorWith(text);
  const json = editor.getJSON();
  editor.destroy();
  return json;
}

/** Document → stored text. */
export function save(doc: JSONContent): string {
  const editor = editorWith(doc);
  const text = noteTextOf(editor);
  editor.destroy();
  return text;
}

/** Stored text → document → stored text. */
export const reload = (text: string) => save(load(text));

// Small builders for documents in tests.
export const t = (text: string, ...marks: Array<string | { type: string; attrs?: Record<string, unknown> }>): JSONContent => ({
  type: 'text',
  text,
  ...(marks.length ? { marks: marks.map((m) => (typeof m === 'string' ? { type: m } : m)) } : {}),
});
export const p = (...content: JSONContent[]): JSONContent => ({ type: 'paragraph', content });
export const doc = (...content: JSONContent[]): JSONContent => ({ type: 'doc', content });
export const node = (type: string, attrs: Record<string, unknown> = {}, ...content: JSONContent[]): JSONContent => ({
  type,
  attrs,
  ...(content.length ? { content } : {}),
});
