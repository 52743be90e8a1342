import { Extension, type CommandProps } from '@tiptap/core';
import type { Node as PmNode } from '@tiptap/pm/model';

export const INDENT_TYPES = ['paragraph', 'heading', 'blockquote'];
export const MAX_INDENT = 8;

declare module '@tiptap/core' {
  interface Commands<ReturnType> {
    indent: {
      /** One level more (at most 8) for each paragraph, heading or quote the selection touches. */
      indent: () => ReturnType;
      /** One level less (at least 0) for each paragraph, heading or quote the selection touches. */
      outdent: () => ReturnType;
    };
  }
}

const clamp = (n: number) => Math.max(0, Math.min(MAX_INDENT, n));

/** The level read from a stored element: `data-indent`, else a left margin in rem (2 rem a level). */
export function readIndent(el: HTMLElement): number {
  const attr = el.getAttribute('data-indent');
  if (attr !== null) {
    const n = Number.parseInt(attr, 10);
    return Number.isFinite(n) ? clamp(n) : 0;
  }
  const m = /margin-left\s*:\s*([\d.]+)rem/i.exec(el.getAttribute('style') ?? '');
  return m ? clamp(Math.round(Number(m[1]) / 2)) : 0;
}

function changeIndent(delta: number) {
  return ({ state, tr, dispatch }: CommandProps) => {
    const { from, to } = state.selection;
    let found = false;
    state.doc.nodesBetween(from, to, (node: PmNode, pos: number) => {
      if (!INDENT_TYPES.includes(node.type.name)) return true;
      found = true;
      const next = clamp(Number(node.attrs.indent ?? 0) + delta);
      if (dispatch && next !== node.attrs.indent) tr.setNodeMarkup(pos, undefined, { ...node.attrs, indent: next });
      // the outermost matching node only: a quote's paragraphs keep their own level
      return false;
    });
    return found;
  };
}

export const Indent = Extension.create({
  name: 'indent',

  addGlobalAttributes() {
    return [
      {
        types: INDENT_TYPES,
        attributes: {
          indent: {
            default: 0,
            parseHTML: readIndent,
            renderHTML: (attrs: Record<string, unknown>) => {
              const level = clamp(Number(attrs.indent) || 0);
              return level > 0 ? { 'data-indent': String(level), style: `margin-left: ${level * 2}rem;` } : {};
            },
          },
        },
      },
    ];
  },

  addCommands() {
    return {
      indent: () => changeIndent(1),
      outdent: () => changeIndent(-1),
    };
  },
});
