import type { EditorView } from '@tiptap/pm/view';
import { Decoration } from '@tiptap/pm/view';
import type { Node as PmNode } from '@tiptap/pm/model';
import { LANGUAGE_OPTIONS, detectProgrammingLanguage, languageDisplayName } from '../schema/codeLanguage';
import { lowlight } from '../schema/codeBlock';

/** The language a code block is shown in: the stored one, else the detected one. */
export function effectiveLanguage(node: PmNode): string | null {
  const stored = node.attrs.language as string | null;
  return stored || detectProgrammingLanguage(node.textContent, lowlight);
}

function languageSelector(view: EditorView, pos: number, node: PmNode, effective: string): HTMLElement {
  const stored = (node.attrs.language as string | null) || null;
  const select = document.createElement('select');
  select.className = 'kestry-code-language';
  select.title = 'Change Code Language';
  select.setAttribute('aria-label', 'Code Language');
  select.contentEditable = 'false';
  const current = stored ?? 'auto';
  const seen = new Set<string>();
  const add = (value: string, label: string) => {
    if (seen.has(value)) return;
    seen.add(value);
    const option = document.createElement('option');
    option.value = value;
    option.textContent = label;
    option.selected = value === current;
    select.appendChild(option);
  };
  add(current, languageDisplayName(stored ?? effective) ?? current);
  for (const [value, label] of LANGUAGE_OPTIONS) add(value, label);
  select.addEventListener('change', () => {
    const language = select.value === 'auto' ? null : select.value;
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
 * The language selector of every code block with a language, and the hint on empty ones. The
 * hint is an attribute of the block, not an element in it: WebKit puts text typed beside a
 * non-editable element inside the empty block where the editor cannot read it, and the
 * typing is lost.
 */
export function codeBlockDecorations(doc: PmNode, view: () => EditorView | null): Decoration[] {
  const out: Decoration[] = [];
  doc.descendants((node, pos) => {
    if (node.type.name !== 'codeBlock') return true;
    const effective = effectiveLanguage(node);
    if (languageDisplayName(effective)) {
      out.push(
        Decoration.widget(pos + 1, () => languageSelector(view()!, pos, node, effective!), {
          side: -1,
          ignoreSelection: true,
          stopEvent: () => true,
          key: `lang-${pos}-${node.attrs.language ?? 'auto'}-${effective}`,
        }),
      );
    }
    if (node.content.size === 0) {
      out.push(Decoration.node(pos, pos + node.nodeSize, { class: 'is-empty', 'data-placeholder': CODE_PLACEHOLDER }));
    }
    return false;
  });
  return out;
}
