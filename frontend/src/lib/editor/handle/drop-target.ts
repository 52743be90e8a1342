// Where a block dragged over the page would land, and where its drop line is drawn.
import type { EditorView } from '@tiptap/pm/view';
import { blockAtPointer } from './block-at-pointer';

/** A pointer this close above the content's bottom, or below it, drops at the page's end. */
const END_BAND_PX = 4;
const LINE_GAP_PX = 2;

export interface DropIndicator {
  top: number;
  left: number;
  width: number;
}

export interface DropTarget {
  pos: number;
  indicator: DropIndicator;
}

/** Turns a point of the window into one of the scroll area's content (scrolling included). */
export interface AreaFrame {
  top: number;
  left: number;
  scrollTop: number;
  scrollLeft: number;
}

export const areaFrameOf = (area: HTMLElement): AreaFrame => {
  const box = area.getBoundingClientRect();
  return { top: box.top, left: box.left, scrollTop: area.scrollTop, scrollLeft: area.scrollLeft };
};

export function dropTargetAt(view: EditorView, frame: AreaFrame, target: Element | null, x: number, y: number): DropTarget | null {
  const content = view.dom.getBoundingClientRect();
  const line = (top: number): DropIndicator => ({
    top: top - frame.top + frame.scrollTop,
    left: content.left - frame.left + frame.scrollLeft,
    width: content.width,
  });
  if (y >= content.bottom - END_BAND_PX) return { pos: view.state.doc.content.size, indicator: line(content.bottom + LINE_GAP_PX) };
  const block = blockAtPointer(view, target, x, y);
  if (!block) return null;
  const box = block.element.getBoundingClientRect();
  const node = view.state.doc.nodeAt(block.pos)!;
  return y < box.top + box.height / 2
    ? { pos: block.pos, indicator: line(box.top - LINE_GAP_PX) }
    : { pos: block.pos + node.nodeSize, indicator: line(box.bottom - LINE_GAP_PX) };
}
