import { Editor, createDocument, type JSONContent } from '@tiptap/core';
import type { Fragment, Node } from '@tiptap/pm/model';
import { expect } from 'vitest';
import { noteSchemaExtensions } from '../extensions/editor-extensions';
import { NOTE_PARSE_OPTIONS, markdownStorage, noteTextOf, readPreparedNote } from './note-markdown';
import { prepareNoteForEditor } from './prepare-note-for-editor';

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

/**
 * Stored text → document, read from markdown-it's tokens (as the editor's commands read it;
 * null where that reader leaves the text to the next one), straight from the Markdown reader's
 * DOM, and from that DOM's HTML text (as TipTap reads the reader's output). The text is
 * prepared once, so that all have the same draft entity ids.
 */
export function readBothWays(text: string): { fromTokens: JSONContent | null; fromDom: JSONContent; fromHtml: JSONContent } {
  const editor = editorWith('');
  const prepared = prepareNoteForEditor(text);
  const json = (content: Fragment | Node) => {
    editor.commands.setContent(content, { emitUpdate: false });
    return editor.getJSON();
  };
  const byTokens = readPreparedNote(editor, prepared, 'tokens');
  const fromTokens = byTokens && json(byTokens);
  const fromDom = json(readPreparedNote(editor, prepared, 'dom')!);
  const html = markdownStorage(editor).parser.parse(prepared) as string;
  const fromHtml = json(createDocument(html, editor.schema, NOTE_PARSE_OPTIONS));
  editor.destroy();
  return { fromTokens, fromDom, fromHtml };
}

/** The three readings of `readBothWays` agree (the token reader's where it reads the text). */
export function expectSameReadings(text: string): void {
  const { fromTokens, fromDom, fromHtml } = readBothWays(text);
  expect(fromDom).toEqual(fromHtml);
  if (fromTokens) expect(fromTokens).toEqual(fromDom);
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
