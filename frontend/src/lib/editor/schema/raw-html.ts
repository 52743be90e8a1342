import { Node, type Editor } from '@tiptap/core';
import type { Node as PmNode } from '@tiptap/pm/model';
import type { KestryMarkdownState } from '../format/serializer-state';

/**
 * HTML a user wrote that the editor has no node for (a comment, `<details>`, `<kbd>`, `<sub>`,
 * an unknown tag) is kept as its source: shown as muted monospace text, edited as text, never
 * made into elements of the page, and written back exactly as it stands.
 */
export const RAW_HTML_BLOCK = 'raw-html';
export const RAW_HTML_INLINE = 'raw-html-inline';

/** One HTML block, its lines as written (the container's prefixes aside). */
function writeRawHtmlBlock(state: KestryMarkdownState, node: PmNode) {
  state.text(node.textContent, false);
  state.closeBlock(node);
}

function writeRawHtmlInline(state: KestryMarkdownState, node: PmNode) {
  state.text(String(node.attrs.html ?? ''), false);
}

export const RawHtmlBlock = Node.create({
  name: 'rawHtmlBlock',
  group: 'block',
  content: 'text*',
  marks: '',
  code: true,
  defining: true,
  // before the code block's `pre`
  priority: 110,

  parseHTML() {
    return [{ tag: `pre[data-type="${RAW_HTML_BLOCK}"]`, preserveWhitespace: 'full' as const }];
  },

  renderHTML() {
    return ['pre', { 'data-type': RAW_HTML_BLOCK, class: 'kestry-raw-html', spellcheck: 'false' }, 0];
  },

  addStorage() {
    return { markdown: { serialize: writeRawHtmlBlock } };
  },
});

/**
 * The source of the tag, edited in a field of its own: a double click or Enter on the selected
 * tag opens it, Enter or leaving it keeps the text (an empty text removes the tag), Escape
 * drops the edit.
 */
function rawInlineView(editor: Editor, initial: PmNode, getPos: () => number | undefined) {
  let node = initial;
  const dom = document.createElement('span');
  dom.className = 'kestry-raw-html-inline';
  dom.setAttribute('data-type', RAW_HTML_INLINE);
  dom.spellcheck = false;
  const show = () => {
    dom.textContent = String(node.attrs.html ?? '');
  };
  let field: HTMLInputElement | null = null;
  const finish = (keep: boolean) => {
    if (!field) return;
    const value = field.value;
    field = null;
    show();
    const pos = getPos();
    if (!keep || pos === undefined || value === node.attrs.html) return;
    const { tr } = editor.state;
    if (value === '') tr.delete(pos, pos + node.nodeSize);
    else tr.setNodeMarkup(pos, undefined, { ...node.attrs, html: value });
    editor.view.dispatch(tr);
    editor.view.focus();
  };
  const edit = () => {
    if (field || !editor.isEditable) return;
    field = document.createElement('input');
    field.className = 'kestry-raw-html-field';
    field.value = String(node.attrs.html ?? '');
    field.size = Math.max(4, field.value.length);
    field.spellcheck = false;
    field.addEventListener('keydown', (event) => {
      if (event.key === 'Enter') {
        event.preventDefault();
        finish(true);
      } else if (event.key === 'Escape') {
        event.preventDefault();
        finish(false);
        editor.view.focus();
      }
    });
    field.addEventListener('input', () => field && (field.size = Math.max(4, field.value.length)));
    field.addEventListener('blur', () => finish(true));
    dom.replaceChildren(field);
    field.focus();
    field.select();
  };
  dom.addEventListener('dblclick', (event) => {
    event.preventDefault();
    edit();
  });
  show();
  return {
    dom,
    edit,
    update(next: PmNode) {
      if (next.type !== node.type) return false;
      node = next;
      if (!field) show();
      return true;
    },
    stopEvent: (event: Event) => field !== null && field.contains(event.target as globalThis.Node),
    ignoreMutation: () => true,
  };
}

export const RawHtmlInline = Node.create({
  name: 'rawHtmlInline',
  group: 'inline',
  inline: true,
  atom: true,
  selectable: true,
  priority: 110,

  addAttributes() {
    return {
      html: {
        default: '',
        parseHTML: (el: HTMLElement) => el.getAttribute('data-html') ?? '',
        renderHTML: (attrs: Record<string, unknown>) => ({ 'data-html': attrs.html }),
      },
    };
  },

  parseHTML() {
    return [{ tag: `span[data-type="${RAW_HTML_INLINE}"]` }];
  },

  renderHTML({ node, HTMLAttributes }) {
    return ['span', { ...HTMLAttributes, 'data-type': RAW_HTML_INLINE, class: 'kestry-raw-html-inline' }, String(node.attrs.html ?? '')];
  },

  addNodeView() {
    return ({ editor, node, getPos }) => rawInlineView(editor, node, getPos as () => number | undefined);
  },

  addKeyboardShortcuts() {
    return {
      Enter: ({ editor }) => {
        const selected = (editor.state.selection as { node?: PmNode }).node;
        if (selected?.type.name !== this.name) return false;
        const dom = editor.view.nodeDOM(editor.state.selection.from) as HTMLElement | null;
        dom?.dispatchEvent(new MouseEvent('dblclick', { bubbles: true }));
        return true;
      },
    };
  },

  addStorage() {
    return { markdown: { serialize: writeRawHtmlInline } };
  },
});
