import { Extension, type Editor } from '@tiptap/core';
import type { Node as PmNode } from '@tiptap/pm/model';
import { NodeSelection, TextSelection } from '@tiptap/pm/state';
import { columnContext } from '../schema/columns';
import { indentCode, newlineKeepingIndent } from './code-indent';

/** Blocks above which the cursor cannot otherwise get when they start the document. */
const NO_WAY_ABOVE = ['codeBlock', 'mathBlock', 'horizontalRule', 'kestryBlockEntity', 'table', 'columnGroup'];

function inside(editor: Editor, name: string): boolean {
  const { $from } = editor.state.selection;
  for (let d = $from.depth; d > 0; d--) if ($from.node(d).type.name === name) return true;
  return false;
}

function textblockIndent(editor: Editor): { node: PmNode; indent: number } | null {
  const { $from } = editor.state.selection;
  for (let d = $from.depth; d > 0; d--) {
    const node = $from.node(d);
    if (node.attrs.indent !== undefined) return { node, indent: Number(node.attrs.indent) || 0 };
  }
  return null;
}

function selectedBlockEntity(editor: Editor): { pos: number; node: PmNode } | null {
  const sel = editor.state.selection;
  if (sel instanceof NodeSelection && sel.node.type.name === 'kestryBlockEntity') return { pos: sel.from, node: sel.node };
  return null;
}

function tab(editor: Editor, back: boolean): boolean {
  if (inside(editor, 'table')) {
    if (back) editor.commands.goToPreviousCell();
    else if (!editor.commands.goToNextCell() && editor.can().addRowAfter()) editor.chain().addRowAfter().goToNextCell().run();
    return true;
  }
  if (columnContext(editor.state)) {
    if (back) editor.commands.goToPreviousColumn();
    else editor.commands.goToNextColumn();
    return true;
  }
  if (editor.state.selection.$from.parent.type.name === 'codeBlock') {
    const tr = indentCode(editor.state, back);
    if (tr) editor.view.dispatch(tr);
    return true;
  }
  const item = inside(editor, 'taskItem') ? 'taskItem' : inside(editor, 'listItem') ? 'listItem' : null;
  if (item) {
    if (back) editor.commands.liftListItem(item);
    else editor.commands.sinkListItem(item);
    return true;
  }
  if (back) editor.commands.outdent();
  else editor.commands.indent();
  return true;
}

/** The page editor's own keys, in the order they are tried (menus and the assistant come first when present). */
export const NoteKeys = Extension.create({
  name: 'noteKeys',
  priority: 1000,

  addKeyboardShortcuts() {
    const editor = this.editor;
    return {
      ArrowUp: () => {
        const { selection, doc } = editor.state;
        const first = doc.firstChild;
        const atStart = selection.empty ? selection.from <= 1 : selection instanceof NodeSelection && selection.from === 0;
        if (!first || !NO_WAY_ABOVE.includes(first.type.name) || !atStart) return false;
        const $pos = doc.resolve(Math.min(selection.from, doc.content.size));
        if (selection.empty && $pos.index(0) !== 0) return false;
        const tr = editor.state.tr.insert(0, editor.schema.nodes.paragraph.create());
        editor.view.dispatch(tr.setSelection(TextSelection.create(tr.doc, 1)));
        return true;
      },
      Enter: () => {
        const entity = selectedBlockEntity(editor);
        if (entity) {
          const after = entity.pos + entity.node.nodeSize;
          const tr = editor.state.tr.insert(after, editor.schema.nodes.paragraph.create());
          editor.view.dispatch(tr.setSelection(TextSelection.create(tr.doc, after + 1)));
          return true;
        }
        const block = textblockIndent(editor);
        if (block && block.indent > 0 && block.node.content.size === 0) return editor.commands.outdent();
        const tr = newlineKeepingIndent(editor.state);
        if (tr) {
          editor.view.dispatch(tr);
          return true;
        }
        return false;
      },
      Tab: () => tab(editor, false),
      'Shift-Tab': () => tab(editor, true),
      Backspace: () => {
        const { selection } = editor.state;
        if (!selection.empty || selection.$from.parentOffset !== 0) return false;
        const block = textblockIndent(editor);
        return block !== null && block.indent > 0 ? editor.commands.outdent() : false;
      },
    };
  },
});
