// The block handle of one page editor: the block under the mouse, and a drag of it (or of a
// block from another view) to a place between blocks. One owner of the drag state, so a drop
// inside the text and one beside it complete the same single move.
import type { Editor } from '@tiptap/core';
import { NodeSelection } from '@tiptap/pm/state';
import { blockAtPointer, blockPosition } from './block-at-pointer';
import { deleteBlockTr, insertMarkupTr, moveBlockTr } from './block-moves';
import { areaFrameOf, dropTargetAt, type DropIndicator } from './drop-target';
import { isOwnDrag } from './own-drags';

export interface HoveredBlock {
  element: HTMLElement;
  /** relative to the scroll area, scrolling included */
  top: number;
  height: number;
  /** the content's left edge and width, likewise */
  left: number;
  width: number;
  pos: number;
}

export interface BlockHandleHost {
  editor(): Editor | null;
  area(): HTMLElement | null;
  focusPane(): void;
  /** the table tools look at the editor again */
  tableChanged(editor: Editor): void;
}

const NODE_POS = 'kestry/editor-node-pos';
const BLOCK_HTML = 'kestry/block-html';
const BLOCK_ID = 'kestry/block-id';

const live = (host: BlockHandleHost) => {
  const editor = host.editor();
  const area = host.area();
  return editor && !editor.isDestroyed && area ? { editor, area } : null;
};

/** Where the hovered block starts now: the text may have changed since the mouse last moved. */
const startOf = (editor: Editor, block: HoveredBlock | null) => (block && editor.view.dom.contains(block.element) ? blockPosition(editor.view, block.element) : null);

const hasType = (event: DragEvent, type: string) => Array.from(event.dataTransfer?.types ?? []).includes(type);

export class BlockHandle {
  hovered = $state<HoveredBlock | null>(null);
  dragging = $state(false);
  dragPos = $state<number | null>(null);
  dropPos = $state<number | null>(null);
  indicator = $state<DropIndicator | null>(null);

  constructor(private readonly host: BlockHandleHost) {}

  /** Mouse movement over the page: the block under it, or none. */
  hover(event: MouseEvent): void {
    if (this.dragging) return;
    const parts = live(this.host);
    const block = parts && blockAtPointer(parts.editor.view, event.target as Element | null, event.clientX, event.clientY);
    if (!parts || !block) {
      this.hovered = null;
      return;
    }
    const frame = areaFrameOf(parts.area);
    const box = block.element.getBoundingClientRect();
    const content = parts.editor.view.dom.getBoundingClientRect();
    const next = {
      element: block.element,
      top: box.top - frame.top + frame.scrollTop,
      height: box.height,
      left: content.left - frame.left + frame.scrollLeft,
      width: content.width,
      pos: block.pos,
    };
    const now = this.hovered;
    // unchanged, no new state: a mouse move must not redraw the handle
    if (now && now.pos === next.pos && now.top === next.top && now.height === next.height && now.left === next.left && now.width === next.width) return;
    this.hovered = next;
  }

  leave(): void {
    if (!this.dragging) this.hovered = null;
  }

  /** The grip's drag start: the hovered block is selected and carried. */
  dragStart(event: DragEvent): void {
    const parts = live(this.host);
    const block = this.hovered;
    if (!parts || !block || !event.dataTransfer) return;
    const { view } = parts.editor;
    const pos = startOf(parts.editor, block);
    const node = pos === null ? null : view.state.doc.nodeAt(pos);
    if (pos === null || !node) return;
    if (NodeSelection.isSelectable(node)) view.dispatch(view.state.tr.setSelection(NodeSelection.create(view.state.doc, pos)));
    event.dataTransfer.setData(NODE_POS, String(pos));
    event.dataTransfer.setData('text/plain', node.textContent);
    event.dataTransfer.effectAllowed = 'move';
    event.dataTransfer.setDragImage?.(block.element, 0, 0);
    this.dragPos = pos;
    this.dragging = true;
  }

  /** Whether a drag over the page is one the handle takes. */
  private accepts(event: DragEvent): boolean {
    if (this.dragging) return true;
    if (hasType(event, 'Files')) return true;
    return isOwnDrag() && (hasType(event, NODE_POS) || hasType(event, BLOCK_HTML));
  }

  dragOver(event: DragEvent): void {
    if (!this.accepts(event)) return;
    event.preventDefault();
    if (event.dataTransfer) event.dataTransfer.dropEffect = 'move';
    const parts = live(this.host);
    const target = parts && dropTargetAt(parts.editor.view, areaFrameOf(parts.area), event.target as Element | null, event.clientX, event.clientY);
    this.dropPos = target?.pos ?? null;
    this.indicator = target?.indicator ?? null;
  }

  /**
   * A drop of one of our blocks, beside the text or in it; true when it was taken. Anything
   * else (files, other programs' drags) is left to the editor.
   */
  drop(event: DragEvent): boolean {
    const parts = live(this.host);
    const html = isOwnDrag() ? event.dataTransfer?.getData(BLOCK_HTML) : '';
    const moving = this.dragging && this.dragPos !== null;
    if (!parts || (!moving && !html)) {
      this.clear();
      return false;
    }
    event.preventDefault();
    const { editor, area } = parts;
    const target = this.dropPos ?? dropTargetAt(editor.view, areaFrameOf(area), event.target as Element | null, event.clientX, event.clientY)?.pos ?? null;
    const from = this.dragPos;
    this.clear();
    try {
      if (moving) {
        if (target === null) return true;
        const tr = moveBlockTr(editor.state, from!, target);
        if (tr) editor.view.dispatch(tr.scrollIntoView());
        return true;
      }
      editor.view.dispatch(insertMarkupTr(editor.state, html!, target ?? editor.state.doc.content.size));
      this.host.focusPane();
      editor.commands.focus();
      if (event.dataTransfer?.getData(BLOCK_ID) === 'table') this.host.tableChanged(editor);
    } catch (error) {
      console.error('Drop reorder error:', error);
    }
    return true;
  }

  clear(): void {
    this.dragging = false;
    this.dragPos = null;
    this.dropPos = null;
    this.indicator = null;
  }

  /** The delete button: the hovered block goes. */
  remove(): void {
    const parts = live(this.host);
    const pos = parts && startOf(parts.editor, this.hovered);
    this.hovered = null;
    if (!parts || pos === null) return;
    try {
      const tr = deleteBlockTr(parts.editor.state, pos);
      if (tr) parts.editor.view.dispatch(tr);
    } catch (error) {
      console.error('Delete block error:', error);
    }
  }
}
