// What choosing a "/" menu entry does: the typed command comes out of the page, and the block
// it stood in either becomes the preset (the line held only the command) or gets it after it.
import type { Editor } from '@tiptap/core';
import type { Node as PmNode } from '@tiptap/pm/model';
import type { EditorState } from '@tiptap/pm/state';
import type { BlockPreset } from './block-presets';
import { slashPresets } from './block-presets';
import { contentFor, emptyList, inColumns, insertAfterBlock, openEntityShell, replaceBlock, type PresetHost } from './insert-block-preset';

const ZERO_WIDTH = /[\u200B-\u200D\uFEFF]/g;

/** The "/" menu's rows here: block entities do not go into table cells. */
export function slashEntries(state: EditorState): BlockPreset[] {
  const { $from } = state.selection;
  let inTable = false;
  for (let d = $from.depth; d > 0; d--) if ($from.node(d).type.name === 'table') inTable = true;
  return inTable ? slashPresets.filter((p) => p.type !== 'task-block' && p.type !== 'event-block') : slashPresets;
}

/** The last "/" of the text block's own text, as a document position. */
function lastSlash(block: PmNode, start: number): number | null {
  let found: number | null = null;
  block.forEach((child, offset) => {
    const at = child.isText ? child.text!.lastIndexOf('/') : -1;
    if (at >= 0) found = start + offset + at;
  });
  return found;
}

export interface SlashCommand {
  from: number;
  to: number;
  onlyCommand: boolean;
}

/** Where the typed command is, and whether its line holds nothing else. */
export function findSlashCommand(state: EditorState, anchor: number | null, query: string): SlashCommand {
  const cursor = state.selection.head;
  const $a = state.doc.resolve(anchor ?? cursor);
  const block = $a.parent;
  const start = $a.start();
  const end = $a.end();
  const slash =
    anchor !== null && state.doc.textBetween(anchor, Math.min(anchor + 1, end)) === '/' ? anchor : lastSlash(block, start);
  const text = block.textContent.replace(ZERO_WIDTH, '').trim();
  if (slash === null) {
    const from = anchor ?? cursor;
    return { from, to: Math.min(end, from + 1 + query.length), onlyCommand: false };
  }
  const onlyCommand = text === '/' || text === `/${query}` || (slash === start && text.length <= 1 + query.length);
  return { from: slash, to: Math.min(end, Math.max(cursor, slash + 1 + query.length)), onlyCommand };
}

const HEADING = /^h([1-6])$/;

/** Runs the chosen entry at the typed command; false when nothing was done. */
export function chooseSlashEntry(editor: Editor, preset: BlockPreset, anchor: number | null, query: string, host: PresetHost): boolean {
  const { type } = preset;
  if ((type.startsWith('columns') || type === 'text-image') && inColumns(editor.state)) return false;
  const { from, to, onlyCommand } = findSlashCommand(editor.state, anchor, query);
  editor.chain().focus().deleteRange({ from, to }).run();
  const { nodes } = editor.schema;
  const level = HEADING.exec(type)?.[1];
  if (level) return editor.commands.setHeading({ level: Number(level) as 1 | 2 | 3 | 4 | 5 | 6 });
  switch (type) {
    case 'hr':
      if (onlyCommand) replaceBlock(editor, [nodes.horizontalRule.create(), nodes.paragraph.create()], 2);
      else editor.commands.setHorizontalRule();
      return true;
    case 'bullet':
    case 'number': {
      const name = type === 'bullet' ? 'bulletList' : 'orderedList';
      if (onlyCommand) replaceBlock(editor, [emptyList(editor, name)], 3);
      else if (name === 'bulletList') editor.commands.toggleBulletList();
      else editor.commands.toggleOrderedList();
      return true;
    }
    case 'quote':
      return editor.commands.toggleBlockquote();
    case 'code':
      return editor.commands.setCodeBlock();
    case 'image':
      host.openImageLibrary(editor);
      return true;
    case 'math-block':
      return editor.commands.insertMathBlock({ latex: 'E = mc^2' });
    case 'math-inline':
      return editor.commands.insertMathInline({ latex: 'x' });
    case 'checklist':
    case 'taskList':
      return editor.commands.toggleTaskList();
    case 'task-inline':
    case 'event-inline':
    case 'task-block':
    case 'event-block':
      openEntityShell(editor, type);
      return true;
  }
  if (preset.id === 'math-equation') return editor.commands.insertMathBlock({ latex: 'E = mc^2' });
  const content = contentFor(editor, preset.id);
  if (!content) return false;
  const cursorIn = type === 'text-image' ? 4 : 3;
  if (onlyCommand) replaceBlock(editor, content, cursorIn);
  else insertAfterBlock(editor, content, cursorIn);
  if (type === 'table') host.tableChanged(editor);
  return true;
}
