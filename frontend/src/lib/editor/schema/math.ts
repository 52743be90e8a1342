import { Node } from '@tiptap/core';
import type { Node as PmNode } from '@tiptap/pm/model';
import { writeHtmlBlock, writeHtmlInline } from '../format/html-block';
import { isPlainNumber } from '../format/math-syntax';
import type { KestryMarkdownState } from '../format/serializer-state';
import { decodeAttrText, encodeAttrText } from '../format/uri-text';
import { mathBlockView, mathInlineView } from '../nodes/math-view';
import { mathCommands, mathInputRules } from './math-commands';

function readLatex(el: HTMLElement): string {
  const raw = el.getAttribute('data-latex');
  if (raw != null) return decodeAttrText(raw);
  return el.textContent ?? '';
}

/** Math that "$$…$$" cannot carry (empty, or holding "$$") is written as its element. */
function writeMathBlock(state: KestryMarkdownState, node: PmNode, parent: PmNode) {
  const latex = String(node.attrs.latex ?? '').trim();
  if (latex === '' || latex.includes('$$')) return writeHtmlBlock(state, node, parent, true);
  state.write('$$\n');
  state.text(latex, false);
  state.write('\n');
  state.write('$$');
  state.closeBlock(node);
}

/**
 * Inline math that "$…$" would not read back as the same formula (empty, holding "$" or a line
 * break, a plain number, a quoted form, a trailing backslash) is written as its element.
 */
function writeMathInline(state: KestryMarkdownState, node: PmNode) {
  const latex = String(node.attrs.latex ?? '').trim();
  const plain =
    latex !== '' &&
    !/[$\n]/.test(latex) &&
    !isPlainNumber(latex) &&
    !latex.startsWith("'") &&
    !/\\$/.test(latex) &&
    !(state.inTable && latex.includes('|'));
  if (!plain) return writeHtmlInline(state, node);
  state.write('$' + latex + '$');
}

export const MathBlock = Node.create({
  name: 'mathBlock',
  group: 'block',
  atom: true,
  selectable: true,
  draggable: true,

  addAttributes() {
    return {
      latex: { default: 'E = mc^2', parseHTML: readLatex, renderHTML: () => ({}) },
      isEditing: { default: false, parseHTML: () => false, renderHTML: () => ({}) },
    };
  },

  parseHTML() {
    return [
      { tag: 'div[data-type="math-block"]' },
      { tag: 'pre[data-type="math-block"]', getAttrs: (el) => ({ latex: (el as HTMLElement).textContent ?? '' }) },
    ];
  },

  renderHTML({ node }) {
    return [
      'div',
      { 'data-type': 'math-block', 'data-latex': encodeAttrText(String(node.attrs.latex ?? '')), class: 'kestry-math-block' },
    ];
  },

  addNodeView() {
    return (props) => mathBlockView(props);
  },

  addCommands() {
    return { insertMathBlock: mathCommands.insertMathBlock };
  },

  addInputRules() {
    return [mathInputRules.block(this.type)];
  },

  addStorage() {
    return { markdown: { serialize: writeMathBlock } };
  },
});

export const MathInline = Node.create({
  name: 'mathInline',
  group: 'inline',
  inline: true,
  atom: true,
  selectable: true,
  draggable: true,

  addAttributes() {
    return {
      latex: { default: '', parseHTML: readLatex, renderHTML: () => ({}) },
    };
  },

  parseHTML() {
    return [{ tag: 'span[data-type="math-inline"]' }];
  },

  renderHTML({ node }) {
    return [
      'span',
      { 'data-type': 'math-inline', 'data-latex': encodeAttrText(String(node.attrs.latex ?? '')), class: 'kestry-math-inline' },
    ];
  },

  addNodeView() {
    return (props) => mathInlineView(props);
  },

  addCommands() {
    return { insertMathInline: mathCommands.insertMathInline };
  },

  addInputRules() {
    return [mathInputRules.inline(this.type)];
  },

  addStorage() {
    return { markdown: { serialize: writeMathInline } };
  },
});
