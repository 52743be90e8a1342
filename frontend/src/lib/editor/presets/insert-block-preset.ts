// Putting a preset's block into the page: from the toolbar and the insert-block request
// (`insertBlockPreset`) and from the "/" menu, which first removes the typed command.
import type { Editor } from '@tiptap/core';
import { Fragment, type Node as PmNode } from '@tiptap/pm/model';
import { TextSelection, type EditorState, type Transaction } from '@tiptap/pm/state';
import { columnContext } from '../schema/columns';
import { blockPresets, findPreset } from './block-presets';
import { presetContent } from './preset-markup';

export interface PresetHost {
  /** the image library, which inserts the chosen picture at the selection */
  openImageLibrary(editor: Editor): void;
  /** the table tools look at the editor again */
  tableChanged(editor: Editor): void;
}

const HEADING = /^h([1-6])$/;

const isHeadingHere = (state: EditorState) => state.selection.$from.parent.type.name === 'heading';

/** Inside a column group, where neither columns nor a text-and-image block may go. */
export const inColumns = (state: EditorState) => {
  const { $from } = state.selection;
  for (let d = $from.depth; d > 0; d--) if (['column', 'columnGroup'].includes($from.node(d).type.name)) return true;
  return columnContext(state) !== null;
};

const presetIdOf = (type: string) => {
  if (type === 'data-table') return 'table';
  if (type === 'block-text-image') return 'text-image';
  return findPreset(type)?.id ?? null;
};

/** "columns-3", "columns-split-2-1": the column preset of that layout; any other the two-column one. */
const columnsPreset = (type: string) => {
  const layout = /^columns-?(2|3|4|split-1-2|split-2-1)$/.exec(type)?.[1];
  return layout ? `col-${layout}` : 'col-2';
};

/** The preset's content. */
export function contentFor(editor: Editor, type: string): Fragment | null {
  const id = presetIdOf(type) ?? (type.startsWith('columns') ? columnsPreset(type) : null);
  return id ? presetContent(id, editor.schema) : null;
}

function select(tr: Transaction, pos: number): Transaction {
  return tr.setSelection(TextSelection.near(tr.doc.resolve(Math.min(pos, tr.doc.content.size))));
}

/** Content after the current block, the cursor `cursorIn` positions into it. */
export function insertAfterBlock(editor: Editor, content: Fragment | PmNode[], cursorIn = 1): void {
  const { state } = editor;
  const at = state.selection.$from.after();
  const tr = state.tr.insert(at, content);
  editor.view.dispatch(select(tr, at + cursorIn).scrollIntoView());
}

/** Content in place of the current (empty or command-only) block. */
export function replaceBlock(editor: Editor, content: Fragment | PmNode[], cursorIn = 1): void {
  const { state } = editor;
  const { $from } = state.selection;
  const start = $from.before();
  const tr = state.tr.replaceWith(start, $from.after(), content);
  editor.view.dispatch(select(tr, start + cursorIn).scrollIntoView());
}

/** After a heading, in place of an empty block, else at the cursor. */
function placeMarkup(editor: Editor, content: Fragment, cursorIn: number): void {
  const { $from } = editor.state.selection;
  if ($from.parent.type.name === 'heading') insertAfterBlock(editor, content, cursorIn);
  else if ($from.parent.isTextblock && $from.parent.content.size === 0 && $from.depth >= 1) replaceBlock(editor, content, cursorIn);
  else editor.chain().insertContent(content.toJSON()).scrollIntoView().run();
}

export function emptyList(editor: Editor, name: 'bulletList' | 'orderedList' | 'taskList'): PmNode {
  const { nodes } = editor.schema;
  const item = name === 'taskList' ? nodes.taskItem.create({ checked: false }, nodes.paragraph.create()) : nodes.listItem.create(null, nodes.paragraph.create());
  return nodes[name].create(null, item);
}

/** Moves the cursor to the end of the heading it is in, so what follows goes after it. */
function leaveHeading(editor: Editor): void {
  if (!isHeadingHere(editor.state)) return;
  editor.commands.setTextSelection(editor.state.selection.$from.end());
}

export function openEntityShell(editor: Editor, type: string): void {
  const entityType = type.startsWith('event') ? 'event' : 'task';
  if (type.endsWith('-block')) {
    leaveHeading(editor);
    editor.chain().focus().insertBlockEntity({ entityType, isEditing: true }).run();
  } else editor.chain().focus().insertInlineEntity({ entityType, isEditing: true }).run();
}

/** The preset of `type` (or preset id) at the selection; false when nothing was inserted. */
export function insertBlockPreset(editor: Editor, typeOrId: string, host: PresetHost): boolean {
  const type = blockPresets.find((p) => p.id === typeOrId)?.type ?? typeOrId;
  const { state } = editor;
  const { $from, empty } = state.selection;
  const { nodes } = editor.schema;
  const inHeading = isHeadingHere(state);
  editor.commands.focus();

  if ((type.startsWith('columns') || type === 'text-image' || type === 'block-text-image') && inColumns(state)) return false;
  const level = HEADING.exec(type)?.[1];
  if (level) {
    const n = Number(level);
    if (inHeading && $from.parent.content.size > 0 && empty) {
      insertAfterBlock(editor, [nodes.heading.create({ level: n }, editor.schema.text(`Heading ${n}`)), nodes.paragraph.create()], 1 + `Heading ${n}`.length);
    } else editor.commands.toggleHeading({ level: n as 1 | 2 | 3 | 4 | 5 | 6 });
    return true;
  }
  switch (type) {
    case 'bullet':
    case 'number': {
      const name = type === 'bullet' ? 'bulletList' : 'orderedList';
      if (!inHeading && $from.parent.isTextblock && $from.parent.content.size === 0) {
        if (name === 'bulletList') editor.commands.toggleBulletList();
        else editor.commands.toggleOrderedList();
      } else insertAfterBlock(editor, [emptyList(editor, name)], 3);
      return true;
    }
    case 'checklist':
    case 'taskList':
      if (inHeading) insertAfterBlock(editor, [emptyList(editor, 'taskList')], 3);
      else editor.commands.toggleTaskList();
      return true;
    case 'code':
    case 'quote':
    case 'hr':
      if (inHeading) {
        const block =
          type === 'code' ? [nodes.codeBlock.create()] : type === 'quote' ? [nodes.blockquote.create(null, nodes.paragraph.create())] : [nodes.horizontalRule.create(), nodes.paragraph.create()];
        insertAfterBlock(editor, block, type === 'quote' ? 2 : type === 'hr' ? 2 : 1);
      } else if (type === 'code') editor.commands.setCodeBlock();
      else if (type === 'quote') editor.commands.toggleBlockquote();
      else editor.commands.setHorizontalRule();
      return true;
    case 'image':
      host.openImageLibrary(editor);
      return true;
    case 'math-block':
    case 'math-equation':
      leaveHeading(editor);
      editor.commands.insertMathBlock({ latex: 'E = mc^2' });
      return true;
    case 'math-inline':
      editor.commands.insertMathInline({ latex: 'x' });
      return true;
    case 'task-inline':
    case 'event-inline':
    case 'task-block':
    case 'event-block':
      openEntityShell(editor, type);
      return true;
  }
  const content = contentFor(editor, type);
  if (!content) return false;
  const isTable = type === 'table' || type === 'data-table';
  const isStory = type === 'text-image' || type === 'block-text-image';
  placeMarkup(editor, content, isStory ? 4 : 3);
  if (isTable) host.tableChanged(editor);
  return true;
}
