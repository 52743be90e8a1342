// Markdown read as the editor's blocks, through the note reader and the editor's schema (so
// nothing that the schema does not know survives).
import { createNodeFromContent, type Editor } from '@tiptap/core';
import { Fragment } from '@tiptap/pm/model';
import { NOTE_PARSE_OPTIONS, markdownStorage } from './note-markdown';

/**
 * The markup read as whole blocks: the editor's own insert reads a lone paragraph as inline
 * text, which would run it into the block before it.
 */
export function markdownBlocks(editor: Editor, markup: string): Fragment {
  const html = markdownStorage(editor).parser.parse(markup) as string;
  const content = createNodeFromContent(html, editor.schema, { parseOptions: NOTE_PARSE_OPTIONS });
  return content instanceof Fragment ? content : Fragment.from(content);
}
