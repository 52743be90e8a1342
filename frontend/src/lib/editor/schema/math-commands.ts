// Placing formulas: the insert commands and the "$$", "$…$" and "$'…'$" input rules.
import { InputRule, type CommandProps } from '@tiptap/core';
import type { NodeType } from '@tiptap/pm/model';
import { NodeSelection, TextSelection, type Transaction } from '@tiptap/pm/state';
import { isPlainNumber } from '../format/math-syntax';

declare module '@tiptap/core' {
  interface Commands<ReturnType> {
    mathBlock: {
      insertMathBlock: (options?: { latex?: string; isEditing?: boolean }) => ReturnType;
    };
    mathInline: {
      insertMathInline: (options?: { latex?: string }) => ReturnType;
    };
  }
}

/** Puts `math` where the selection is, by the placement rules; the formula ends up selected. */
function placeMathBlock(tr: Transaction, math: ReturnType<NodeType['create']>, paragraph: () => ReturnType<NodeType['create']>): void {
  const sel = tr.selection;
  let at: number;
  if (sel instanceof NodeSelection && sel.node.isBlock) {
    at = sel.to;
    tr.insert(at, [math, paragraph()]);
  } else {
    if (!sel.empty) tr.deleteSelection();
    const $from = tr.selection.$from;
    const block = $from.parent;
    if (block.isTextblock && $from.depth >= 1) {
      const start = $from.before();
      const end = $from.after();
      if (block.content.size === 0) {
        tr.replaceWith(start, end, [math, paragraph()]);
        at = start;
      } else if ($from.parentOffset === 0) {
        tr.insert(start, math);
        at = start;
      } else if ($from.parentOffset === block.content.size) {
        tr.insert(end, [math, paragraph()]);
        at = end;
      } else {
        tr.split($from.pos);
        at = tr.mapping.map($from.pos, -1) + 1;
        tr.insert(at, math);
      }
    } else {
      at = $from.depth >= 1 ? $from.after(1) : tr.doc.content.size;
      tr.insert(at, [math, paragraph()]);
    }
  }
  tr.setSelection(NodeSelection.create(tr.doc, at));
}

export const mathCommands = {
  insertMathBlock:
    ({ latex, isEditing = true }: { latex?: string; isEditing?: boolean } = {}) =>
    ({ tr, dispatch, editor }: CommandProps) => {
      if (!dispatch) return true;
      const { schema } = editor;
      const math = schema.nodes.mathBlock.create({ latex: latex?.trim() ? latex : 'E = mc^2', isEditing });
      placeMathBlock(tr, math, () => schema.nodes.paragraph.create());
      tr.scrollIntoView();
      return true;
    },
  insertMathInline:
    ({ latex }: { latex?: string } = {}) =>
    ({ tr, dispatch, editor }: CommandProps) => {
      if (!dispatch) return true;
      const from = tr.selection.from;
      tr.replaceSelectionWith(editor.schema.nodes.mathInline.create({ latex: latex || 'x' }), false);
      tr.setSelection(NodeSelection.create(tr.doc, from));
      return true;
    },
};

// the inner text is on one line and neither starts nor ends with white space or "$"
const INLINE_MATH = /(?:^|\s)\$([^\s$](?:[^\n$]*[^\s$])?)\$$/;

export const mathInputRules = {
  /** "$$" on a line of its own opens a block formula for editing. */
  block: (type: NodeType) =>
    new InputRule({
      find: /^\$\$\s*$/,
      handler: ({ state, range }) => {
        const $from = state.doc.resolve(range.from);
        const block = $from.parent;
        const rest = block.textBetween($from.parentOffset, block.content.size).trim();
        const math = type.create({ isEditing: true });
        const tr = state.tr;
        if (rest === '' && $from.depth >= 1) {
          const start = $from.before();
          tr.replaceWith(start, $from.after(), [math, state.schema.nodes.paragraph.create()]);
          tr.setSelection(NodeSelection.create(tr.doc, start));
        } else {
          tr.replaceRangeWith(range.from, range.to, math);
        }
      },
    }),

  /**
   * "$…$" becomes an inline formula, except around a plain amount such as "$1,234.56$";
   * "$'…'$" always does, with the text between the quotes trimmed.
   */
  inline: (type: NodeType) =>
    new InputRule({
      find: INLINE_MATH,
      handler: ({ state, range, match }) => {
        const inner = match[1];
        const quoted = /^'(.*)'$/.exec(inner);
        const latex = (quoted ? quoted[1] : inner).trim();
        if (!latex || (!quoted && isPlainNumber(inner))) return null;
        // the match may begin with the white space before the opening "$"; the range ends
        // after the closing one
        const start = range.from + match[0].length - inner.length - 2;
        const tr = state.tr;
        tr.replaceWith(start, range.to, type.create({ latex }));
        tr.setSelection(TextSelection.create(tr.doc, start + 1));
      },
    }),
};
