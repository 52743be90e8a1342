// The note editor's public surface: the document format, the extension set, the title check.
export { prepareNoteForEditor } from './format/prepare-note-for-editor';
export { normalizeNoteLines } from './format/normalize-note-lines';
export { expandEntityShortcodes } from './format/entity-shortcodes';
export { unwrapNestedColumns } from './format/unwrap-nested-columns';
export { tabIndentToParagraphs } from './format/tab-indent';
export { headingSlug } from './format/heading-slug';
export { makeEntityId, makeDraftEntityId } from './format/entity-ids';
export { NOTE_PARSE_OPTIONS, NoteFormat, NoteMarkdown, noteTextOf } from './format/note-markdown';
export { noteEditorExtensions, noteSchemaExtensions, type EditorExtensionOptions } from './extensions/editor-extensions';
export { detectProgrammingLanguage, languageDisplayName } from './schema/code-language';
export { columnContext } from './schema/columns';
export { headingAnchor } from './schema/heading';
export { documentEntityIds, entityNoticeTransaction } from './schema/entity-document';
export { materializeEntityShells } from './schema/entity-planner';
export type { EntityHost } from './schema/entity-host';
export { renderLatex } from './schema/render-latex';
export { validateNoteTitle, SEPARATOR_MESSAGE, type TitleCheck } from './title/validate-note-title';
