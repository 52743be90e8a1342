import { expandEntityShortcodes } from './entity-shortcodes';
import { normalizeNoteLines } from './normalize-note-lines';
import { tabIndentToParagraphs } from './tab-indent';
import { unwrapNestedColumns } from './unwrap-nested-columns';

const COLUMN_MARKERS = /column-group|data-columns|data-type="column"|data-column|kestry-column/;

/**
 * The stored note text made ready for the Markdown reader. Escapes are left to the reader
 * (removing backslashes here would turn escaped characters into formatting), and "$" math is
 * recognised by the reader too, so that code and escaped dollars stay text.
 */
export function prepareNoteForEditor(text: string): string {
  if (!text) return '';
  let out = text;
  if (COLUMN_MARKERS.test(out)) out = unwrapNestedColumns(out);
  out = expandEntityShortcodes(out);
  out = normalizeNoteLines(out);
  if (out.includes('\t')) out = tabIndentToParagraphs(out);
  return out;
}
