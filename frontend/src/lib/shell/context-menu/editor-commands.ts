// The application menu's text entries on a page editor: each runs as the editor's own command,
// so that it lands in the editor's history and keeps its marks (the document's editing
// commands would change the text behind the editor's back).
import type { Editor } from '@tiptap/core';
import { documentCommand } from './document-command';
import { readClipboard, writeClipboard, type TextClipboard } from './text-clipboard';

export type EditorCommand = 'undo' | 'redo' | 'cut' | 'copy' | 'paste' | 'selectAll' | 'bold' | 'italic' | 'underline' | 'inlineCode';

export interface EditorRange {
  from: number;
  to: number;
}

export const rangeOf = (editor: Editor): EditorRange => ({ from: editor.state.selection.from, to: editor.state.selection.to });

/** The selection as the editor copies it (its Markdown text). */
export function selectedText(editor: Editor): string {
  const { selection } = editor.state;
  return selection.empty ? '' : editor.view.serializeForClipboard(selection.content()).text;
}

/**
 * Text pasted as a paste into the editor: its paste rules read the text as Markdown, as they do
 * for the paste key. Where no paste event can be made, the text goes in as plain text.
 */
export function pasteIntoEditor(editor: Editor, text: string): void {
  if (typeof DataTransfer !== 'undefined' && typeof ClipboardEvent !== 'undefined') {
    try {
      const data = new DataTransfer();
      data.setData('text/plain', text);
      const event = new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true });
      if (event.clipboardData?.getData('text/plain') === text) {
        editor.view.dom.dispatchEvent(event);
        if (event.defaultPrevented) return;
      }
    } catch {
      // no paste event in this engine
    }
  }
  editor.view.pasteText(text);
}

function restore(editor: Editor, range: EditorRange | null): void {
  if (!range) return;
  const size = editor.state.doc.content.size;
  const within = (at: number) => Math.max(0, Math.min(at, size));
  editor.commands.setTextSelection({ from: within(range.from), to: within(range.to) });
}

/** Runs `command` on `editor` over `range` (the selection when the menu opened). */
export async function runEditorCommand(
  editor: Editor,
  command: EditorCommand,
  range: EditorRange | null,
  clipboard: TextClipboard | null,
): Promise<void> {
  if (editor.isDestroyed) return;
  restore(editor, range);
  const chain = () => editor.chain().focus();
  switch (command) {
    case 'undo':
      chain().undo().run();
      return;
    case 'redo':
      chain().redo().run();
      return;
    case 'selectAll':
      chain().selectAll().run();
      return;
    case 'bold':
      chain().toggleBold().run();
      return;
    case 'italic':
      chain().toggleItalic().run();
      return;
    case 'underline':
      chain().toggleUnderline().run();
      return;
    case 'inlineCode':
      if (editor.state.selection.empty) chain().insertContent({ type: 'text', text: ' ', marks: [{ type: 'code' }] }).run();
      else chain().toggleCode().run();
      return;
    case 'copy':
    case 'cut': {
      const text = selectedText(editor);
      if (!text) return;
      editor.view.focus();
      if (!(await writeClipboard(clipboard, text))) {
        // the editor's own copy and cut handlers answer the document's commands
        documentCommand(command);
        return;
      }
      if (command === 'cut' && !editor.isDestroyed) chain().deleteSelection().run();
      return;
    }
    case 'paste': {
      const text = await readClipboard(clipboard);
      if (editor.isDestroyed) return;
      editor.view.focus();
      if (text === null) documentCommand('paste');
      else if (text) pasteIntoEditor(editor, text);
      return;
    }
  }
}
