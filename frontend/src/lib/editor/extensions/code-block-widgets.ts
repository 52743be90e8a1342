import { Extension } from '@tiptap/core';
import type { Node as PmNode } from '@tiptap/pm/model';
import { Plugin, PluginKey } from '@tiptap/pm/state';
import { Decoration, type DecorationSet, type EditorView } from '@tiptap/pm/view';
import { decorateAll, redecorateChanged } from '../changed-blocks';
import { LruCache } from '../lru-cache';
import { LANGUAGE_OPTIONS, detectProgrammingLanguage, languageDisplayName } from '../schema/code-language';
import { lowlight } from '../schema/code-block';

/** The language a code block is shown in: the stored one, else the detected one. */
export function effectiveLanguage(node: PmNode): string | null {
  const stored = node.attrs.language as string | null;
  return stored || detectProgrammingLanguage(node.textContent, lowlight);
}

// The selector's options, made once for each language shown first: every code block of a
// note has a selector, and copying one is much cheaper than making its options again.
const selectors = new LruCache<string, HTMLSelectElement>(50);

function selectorTemplate(current: string, label: string): HTMLSelectElement {
  return selectors.through(`${current}\n${label}`, () => {
    const select = document.createElement('select');
    select.className = 'kestry-code-language';
    select.title = 'Change Code Language';
    select.setAttribute('aria-label', 'Code Language');
    select.contentEditable = 'false';
    const seen = new Set<string>();
    const add = (value: string, text: string) => {
      if (seen.has(value)) return;
      seen.add(value);
      const option = document.createElement('option');
      option.value = value;
      option.textContent = text;
      option.defaultSelected = value === current;
      select.appendChild(option);
    };
    add(current, label);
    for (const [value, text] of LANGUAGE_OPTIONS) add(value, text);
    return select;
  });
}

function languageSelector(view: EditorView, blockPos: () => number, node: PmNode, effective: string): HTMLElement {
  const stored = (node.attrs.language as string | null) || null;
  const current = stored ?? 'auto';
  const select = selectorTemplate(current, languageDisplayName(stored ?? effective) ?? current).cloneNode(true) as HTMLSelectElement;
  select.addEventListener('change', () => {
    const language = select.value === 'auto' ? null : select.value;
    const pos = blockPos();
    const target = view.state.doc.nodeAt(pos);
    if (target?.type.name === 'codeBlock') {
      view.dispatch(view.state.tr.setNodeMarkup(pos, undefined, { ...target.attrs, language }));
    }
    view.focus();
  });
  return select;
}

const CODE_PLACEHOLDER = '// Start writing code...';

/**
 * The language selector of a code block with a language, and the hint on an empty one. The
 * hint is an attribute of the block, not an element in it: WebKit puts text typed beside a
 * non-editable element inside the empty block where the editor cannot read it, and the
 * typing is lost. The selector reads its block's place when used, so it survives edits
 * elsewhere as it is.
 */
function blockDecorations(node: PmNode, pos: number): Decoration[] {
  const out: Decoration[] = [];
  const effective = effectiveLanguage(node);
  if (languageDisplayName(effective)) {
    out.push(
      Decoration.widget(pos + 1, (view, getPos) => languageSelector(view, () => (getPos() ?? pos + 1) - 1, node, effective!), {
        side: -1,
        ignoreSelection: true,
        stopEvent: () => true,
        key: `lang-${node.attrs.language ?? 'auto'}-${effective}`,
      }),
    );
  }
  if (node.content.size === 0) {
    out.push(Decoration.node(pos, pos + node.nodeSize, { class: 'is-empty', 'data-placeholder': CODE_PLACEHOLDER }));
  }
  return out;
}

const widgetsKey = new PluginKey<DecorationSet>('codeBlockWidgets');

/** The code blocks' selectors and hints, made again only for the blocks a change reaches. */
export const CodeBlockWidgets = Extension.create({
  name: 'codeBlockWidgets',

  addProseMirrorPlugins() {
    return [
      new Plugin<DecorationSet>({
        key: widgetsKey,
        state: {
          init: (_, { doc }) => decorateAll(doc, 'codeBlock', blockDecorations),
          apply: (tr, set) => redecorateChanged(tr, set, 'codeBlock', blockDecorations),
        },
        props: { decorations: (state) => widgetsKey.getState(state) },
      }),
    ];
  },
});
