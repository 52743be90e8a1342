import { Extension, type Editor } from '@tiptap/core';
import { Plugin, PluginKey } from '@tiptap/pm/state';
import { Decoration, DecorationSet } from '@tiptap/pm/view';

export const FLASH_MS = 1800;
export const FLASH_CLASS = 'kestry-flash-target';

type FlashMeta = { add: { from: number; to: number } } | { clear: true };

const flashKey = new PluginKey<DecorationSet>('flashHighlight');

/**
 * A block the page jumped to is ringed for a moment. The ring is a decoration: a class put on
 * the block's element directly would be undone by the editor's next redraw of that block.
 */
export const FlashHighlight = Extension.create({
  name: 'flashHighlight',

  addProseMirrorPlugins() {
    return [
      new Plugin<DecorationSet>({
        key: flashKey,
        state: {
          init: () => DecorationSet.empty,
          apply(tr, set) {
            const meta = tr.getMeta(flashKey) as FlashMeta | undefined;
            if (meta && 'clear' in meta) return DecorationSet.empty;
            if (meta) return DecorationSet.create(tr.doc, [Decoration.node(meta.add.from, meta.add.to, { class: FLASH_CLASS })]);
            return set.map(tr.mapping, tr.doc);
          },
        },
        props: { decorations: (state) => flashKey.getState(state) },
      }),
    ];
  },
});

const clearTimers = new WeakMap<Editor, ReturnType<typeof setTimeout>>();

/** Scrolls the block at `pos` into view (smoothly, to `block`) and rings it for a moment. */
export function flashBlock(editor: Editor, pos: number, block: ScrollLogicalPosition): void {
  const node = editor.state.doc.nodeAt(pos);
  if (!node) return;
  const dom = editor.view.nodeDOM(pos);
  if (dom instanceof HTMLElement) dom.scrollIntoView?.({ behavior: 'smooth', block });
  editor.view.dispatch(editor.state.tr.setMeta(flashKey, { add: { from: pos, to: pos + node.nodeSize } }));
  clearTimeout(clearTimers.get(editor));
  clearTimers.set(
    editor,
    setTimeout(() => {
      clearTimers.delete(editor);
      if (!editor.isDestroyed) editor.view.dispatch(editor.state.tr.setMeta(flashKey, { clear: true }));
    }, FLASH_MS),
  );
}
