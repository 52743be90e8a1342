// The views of block and inline formulas: the typeset formula, and the editors that open on it.
import type { Editor } from '@tiptap/core';
import type { Node as PmNode } from '@tiptap/pm/model';
import { mount, unmount } from 'svelte';
import { drawFormula, isTypeset, mayDrawAtOnce, typesetLater } from '../schema/math-typesetting';
import { renderLatex } from '../schema/render-latex';
import { floatingPanel } from './compact-panel';
import InlineMathPopup from './InlineMathPopup.svelte';
import MathEditor from './MathEditor.svelte';
import { nodeHandle } from './node-handle';
import { bodyLayerElement } from '../menus/body-layer';

export const MATH_SIZE_KEY = 'kestry_math_block_size';

/** The builder's size: "small" is the compact panel; anything else, or no storage, the large builder. */
export function mathEditorSize(): 'large' | 'small' {
  try {
    return localStorage.getItem(MATH_SIZE_KEY) === 'small' ? 'small' : 'large';
  } catch {
    return 'large';
  }
}

function storeSize(size: 'large' | 'small') {
  try {
    localStorage.setItem(MATH_SIZE_KEY, size);
  } catch {
    // no storage: the choice lasts while the editor is open
  }
}

/** The inline pop-up's place: 6 px below the pill, its left edge 100 px left of it, inside the window. */
export function inlinePopupPlace(pill: { left: number; bottom: number }, windowWidth: number): { left: number; top: number } {
  return { left: Math.max(16, Math.min(pill.left - 100, windowWidth - 340)), top: pill.bottom + 6 };
}

/**
 * Draws a formula. A formula not typeset before, or one past the first of a note, shows its
 * source until its turn comes; one whose source is edited is typeset at once.
 */
function formulaDrawer(target: HTMLElement, display: boolean, first: string) {
  let withdraw: (() => void) | null = null;
  let shown = first;
  const drawer = {
    get latex() {
      return shown;
    },
    /** an edited source is typeset at once; an unchanged one is left alone */
    follow(next: PmNode) {
      const source = String(next.attrs.latex ?? '');
      if (source !== shown) drawer.draw(source, false);
      shown = source;
    },
    draw(source: string, later: boolean) {
      withdraw?.();
      withdraw = null;
      if (!later || (isTypeset(source, display) && mayDrawAtOnce())) {
        drawFormula(target, source, display);
        return;
      }
      target.textContent = source;
      withdraw = typesetLater(() => {
        withdraw = null;
        drawFormula(target, source, display);
      });
    },
    stop: () => withdraw?.(),
  };
  drawer.draw(first, true);
  return drawer;
}

interface ViewProps {
  node: PmNode;
  editor: Editor;
  getPos: () => number | undefined;
}

function button(text: string, title: string, className: string): HTMLButtonElement {
  const b = document.createElement('button');
  b.type = 'button';
  b.className = className;
  b.title = title;
  b.textContent = text;
  return b;
}

export function mathBlockView({ node: first, editor, getPos }: ViewProps) {
  let node = first;
  const dom = document.createElement('div');
  dom.className = 'kestry-math-block';
  dom.contentEditable = 'false';
  const rendered = document.createElement('div');
  rendered.className = 'kestry-math-rendered';
  const bar = document.createElement('div');
  bar.className = 'kestry-math-bar';
  const edit = button('Edit', 'Edit equation', 'kestry-math-edit');
  const copy = button('Copy', 'Copy LaTeX source', 'kestry-math-copy');
  const remove = button('✕', 'Delete equation block', 'kestry-math-delete');
  bar.append(edit, copy, remove);
  const editorHost = document.createElement('div');
  dom.append(rendered, bar, editorHost);
  const drawer = formulaDrawer(rendered, true, String(node.attrs.latex ?? ''));
  let form: Record<string, unknown> | null = null;
  // the compact editor's panel under the body, and the text typed in it so far
  let panel: ReturnType<typeof floatingPanel> | null = null;
  let typed = '';
  let mode = mathEditorSize();
  const handle = nodeHandle(editor, getPos, () => node);
  const setAttrs = (changes: Record<string, unknown>) => handle.setAttrs(changes, true);

  function closeForm() {
    if (form) void unmount(form);
    form = null;
    editorHost.replaceChildren();
    dom.classList.remove('is-editing');
    dom.draggable = true;
    if (panel) {
      panel.stop();
      panel = null;
      // the card showed the typed text; it shows the stored one until an applied edit arrives
      drawer.draw(drawer.latex, false);
    }
  }

  function apply(value: string, refocus: boolean) {
    closeForm();
    setAttrs({ latex: value, isEditing: false });
    if (refocus) editor.view.focus();
  }

  function openForm() {
    closeForm();
    dom.classList.add('is-editing');
    // WebKit gives no focus to a field inside a draggable element
    dom.draggable = false;
    typed = drawer.latex;
    if (mode === 'small') {
      // the card shows the typed text from now on, not a drawing still to come
      drawer.stop();
      // a press elsewhere (which takes the focus where it lands) applies the edit
      panel = floatingPanel(dom, () => apply(typed, false));
    }
    form = mount(MathEditor, {
      target: panel ? panel.layer : editorHost,
      props: {
        latex: drawer.latex,
        mode,
        onInput: (value: string) => {
          typed = value;
          if (!panel) return;
          if (value.trim()) rendered.innerHTML = renderLatex(value, true).html;
          else rendered.textContent = 'Awaiting expression...';
          // the card's height follows the formula, and the panel below it the card
          panel.follow();
        },
        onApply: (value: string) => apply(value, true),
        onCancel: () => {
          closeForm();
          if (node.attrs.isEditing) setAttrs({ isEditing: false });
          editor.view.focus();
        },
        onMode: (next: 'large' | 'small') => {
          storeSize(next);
          mode = next;
          openForm();
        },
      },
    });
  }

  edit.addEventListener('click', () => {
    mode = mathEditorSize();
    openForm();
  });
  copy.addEventListener('click', () => {
    void navigator.clipboard?.writeText(drawer.latex).then(() => {
      copy.textContent = '✓ Copied';
      setTimeout(() => (copy.textContent = 'Copy'), 1500);
    });
  });
  remove.addEventListener('click', handle.remove);
  rendered.addEventListener('click', () => {
    if (form) return;
    mode = mathEditorSize();
    openForm();
  });

  if (node.attrs.isEditing || !drawer.latex.trim()) queueMicrotask(() => !form && openForm());

  return {
    dom,
    update(next: PmNode) {
      if (next.type !== node.type) return false;
      node = next;
      drawer.follow(next);
      if (next.attrs.isEditing && !form) openForm();
      return true;
    },
    stopEvent: (event: Event) => !!form && editorHost.contains(event.target as Node),
    ignoreMutation: () => true,
    destroy() {
      drawer.stop();
      closeForm();
    },
  };
}

export function mathInlineView({ node: first, editor, getPos }: ViewProps) {
  let node = first;
  const dom = document.createElement('span');
  dom.className = 'kestry-math-inline';
  dom.contentEditable = 'false';
  const drawer = formulaDrawer(dom, false, String(node.attrs.latex ?? ''));
  let popup: { component: Record<string, unknown>; layer: HTMLElement } | null = null;
  const handle = nodeHandle(editor, getPos, () => node);
  const at = handle.at;

  function close() {
    if (!popup) return;
    void unmount(popup.component);
    popup.layer.remove();
    popup = null;
  }

  function open() {
    close();
    const layer = document.createElement('div');
    layer.className = 'kestry-inline-math-layer';
    bodyLayerElement().appendChild(layer);
    const place = inlinePopupPlace(dom.getBoundingClientRect(), window.innerWidth);
    const component = mount(InlineMathPopup, {
      target: layer,
      props: {
        latex: drawer.latex,
        ...place,
        onStore: (value: string) => {
          close();
          handle.setAttrs({ latex: value.trim() });
          editor.view.focus();
        },
        onClose: () => {
          close();
          editor.view.focus();
        },
        onDisplay: (value: string) => {
          close();
          const pos = at();
          if (pos === null) return;
          editor.chain().setNodeSelection(pos).deleteSelection().insertMathBlock({ latex: value, isEditing: false }).run();
        },
        onDelete: () => {
          close();
          handle.remove();
        },
      },
    });
    popup = { component, layer };
  }

  dom.addEventListener('click', (event) => {
    event.preventDefault();
    open();
  });
  return {
    dom,
    update(next: PmNode) {
      if (next.type !== node.type) return false;
      node = next;
      drawer.follow(next);
      return true;
    },
    ignoreMutation: () => true,
    destroy() {
      drawer.stop();
      close();
    },
  };
}
