// Which top-level block of the editor the pointer is over, for the block handle and its drops.
import type { EditorView } from '@tiptap/pm/view';

/** How far beside the content a pointer still reaches a block (the handle sits out there). */
export const SIDE_REACH_PX = 50;

export interface PointerBlock {
  element: HTMLElement;
  /** the block's start in the document */
  pos: number;
}

interface Box {
  top: number;
  bottom: number;
  left: number;
  right: number;
}

/** The direct child of `content` that `target` lies in, else the one level with the pointer beside the content. */
export function blockElementAt(content: HTMLElement, target: Element | null, x: number, y: number, box: Box = content.getBoundingClientRect()): HTMLElement | null {
  if (target && target !== content && content.contains(target)) {
    let el: Element = target;
    while (el.parentElement && el.parentElement !== content) el = el.parentElement;
    return el.parentElement === content ? (el as HTMLElement) : null;
  }
  if (y < box.top || y > box.bottom || x < box.left - SIDE_REACH_PX || x > box.right + SIDE_REACH_PX) return null;
  for (const child of Array.from(content.children)) {
    const r = child.getBoundingClientRect();
    if (y >= r.top && y <= r.bottom) return child as HTMLElement;
  }
  return null;
}

/** The block's start: by its place among the top-level blocks, else by mapping the element. */
export function blockPosition(view: EditorView, element: HTMLElement): number | null {
  const { doc } = view.state;
  const children = Array.from(view.dom.children);
  if (children.length === doc.childCount) {
    const index = children.indexOf(element);
    if (index >= 0) {
      let pos = 0;
      for (let i = 0; i < index; i++) pos += doc.child(i).nodeSize;
      return pos;
    }
  }
  try {
    const $pos = doc.resolve(view.posAtDOM(element, 0));
    return $pos.depth > 0 ? $pos.before(1) : $pos.pos;
  } catch {
    return null;
  }
}

/** The top-level block under the pointer, or null. */
export function blockAtPointer(view: EditorView, target: Element | null, x: number, y: number): PointerBlock | null {
  const element = blockElementAt(view.dom, target, x, y);
  if (!element) return null;
  const pos = blockPosition(view, element);
  if (pos === null || !view.state.doc.nodeAt(pos)) return null;
  return { element, pos };
}
