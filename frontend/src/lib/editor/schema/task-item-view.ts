import { getRenderedAttributes, type NodeViewRendererProps } from '@tiptap/core';
import type { Node as PmNode } from '@tiptap/pm/model';
import type { NodeView } from '@tiptap/pm/view';

/** Hides the checkbox's label from sight while it stays in the accessibility tree. */
const VISUALLY_HIDDEN =
  'position:absolute;width:1px;height:1px;padding:0;margin:-1px;overflow:hidden;clip:rect(0,0,0,0);white-space:nowrap;border:0';

const checkboxLabel = (node: PmNode) => `Task item checkbox for ${node.textContent || 'empty task item'}`;

// A note can hold hundreds of task items: each item's elements are a copy of one made once
// (its hidden label's style read once), not built and styled again.
let template: HTMLLIElement | null = null;

function itemElements(doc: Document): HTMLLIElement {
  if (template?.ownerDocument !== doc) {
    const li = doc.createElement('li');
    const label = doc.createElement('label');
    label.setAttribute('contenteditable', 'false');
    const checkbox = doc.createElement('input');
    checkbox.type = 'checkbox';
    const styler = doc.createElement('span');
    styler.setAttribute('style', VISUALLY_HIDDEN);
    label.append(checkbox, styler);
    li.append(label, doc.createElement('div'));
    template = li;
  }
  return template.cloneNode(true) as HTMLLIElement;
}

const setOrRemove = (el: HTMLElement, key: string, value: unknown) =>
  value === null || value === undefined ? el.removeAttribute(key) : el.setAttribute(key, String(value));

/**
 * The task item's editing view: the framework's item (a checkbox that sets `checked`, its
 * spoken label, the rendered attributes kept in step with the node), drawn from a copy.
 */
export function taskItemView(
  { node, HTMLAttributes, getPos, editor }: NodeViewRendererProps,
  staticAttrs: Record<string, string>,
): NodeView {
  const type = node.type;
  const listItem = itemElements(document);
  const label = listItem.firstChild as HTMLLabelElement;
  const checkbox = label.firstChild as HTMLInputElement;
  const styler = label.lastChild as HTMLSpanElement;
  const content = listItem.lastChild as HTMLDivElement;

  const show = (current: PmNode) => {
    listItem.dataset.checked = String(current.attrs.checked);
    checkbox.checked = Boolean(current.attrs.checked);
    const spoken = checkboxLabel(current);
    checkbox.setAttribute('aria-label', spoken);
    styler.textContent = spoken;
  };

  checkbox.addEventListener('mousedown', (event) => event.preventDefault());
  checkbox.addEventListener('change', () => {
    if (!editor.isEditable) {
      checkbox.checked = !checkbox.checked;
      return;
    }
    const { checked } = checkbox;
    editor
      .chain()
      .focus(undefined, { scrollIntoView: false })
      .command(({ tr }) => {
        const position = getPos();
        if (typeof position !== 'number') return false;
        const current = tr.doc.nodeAt(position);
        tr.setNodeMarkup(position, undefined, { ...current?.attrs, checked });
        return true;
      })
      .run();
  });

  for (const [key, value] of Object.entries(staticAttrs)) listItem.setAttribute(key, value);
  for (const [key, value] of Object.entries(HTMLAttributes)) setOrRemove(listItem, key, value);
  show(node);
  let rendered = new Set(Object.keys(HTMLAttributes));

  return {
    dom: listItem,
    contentDOM: content,
    update(next) {
      if (next.type !== type) return false;
      show(next);
      const attrs = getRenderedAttributes(next, editor.extensionManager.attributes);
      // an attribute no longer rendered goes, unless the item always carries it
      for (const key of rendered) {
        if (key in attrs) continue;
        if (key in staticAttrs) listItem.setAttribute(key, staticAttrs[key]);
        else listItem.removeAttribute(key);
      }
      for (const [key, value] of Object.entries(attrs)) {
        if ((value === null || value === undefined) && key in staticAttrs) listItem.setAttribute(key, staticAttrs[key]);
        else setOrRemove(listItem, key, value);
      }
      rendered = new Set(Object.keys(attrs));
      return true;
    },
  };
}
