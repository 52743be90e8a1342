// The note editor's public surface: the document format, the extension set, the title check.
export { prepareNoteForEditor } from './format/prepareNoteForEditor';
export { normalizeNoteLines } from './format/normalizeNoteLines';
export { expandEntityShortcodes } from './format/entityShortcodes';
export { unwrapNestedColumns } from './format/unwrapNestedColumns';
export { tabIndentToParagraphs } from './format/tabIndent';
export { headingSlug } from './format/headingSlug';
export { makeEntityId, makeDraftEntityId } from './format/entityIds';
export { NOTE_PARSE_OPTIONS, NoteFormat, NoteMarkdown, noteTextOf } from './format/noteMarkdown';
export { noteEditorExtensions, noteSchemaExtensions, type EditorExtensionOptions } from './extensions/editorExtensions';
export { detectProgrammingLanguage, languageDisplayName } from './schema/codeLanguage';
export { columnContext } from './schema/columns';
export { headingAnchor } from './schema/heading';
export { documentEntityIds, entityNoticeTransaction } from './schema/entityDocument';
export { renderLatex } from './schema/renderLatex';
export { validateNoteTitle, SEPARATOR_MESSAGE, type TitleCheck } from './title/validateNoteTitle';
