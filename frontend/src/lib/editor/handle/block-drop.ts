// A drop inside the text of a block the handle is carrying (or of markup from another view)
// goes to the handle, and the editor is told it is done: ProseMirror then moves nothing itself,
// so the block moves once.
import { Extension } from '@tiptap/core';
import { Plugin, PluginKey } from '@tiptap/pm/state';

export interface BlockDropOptions {
  /** the handle's drop; true when it took the drop */
  drop: ((event: DragEvent) => boolean) | null;
}

export const BlockDrop = Extension.create<BlockDropOptions>({
  name: 'blockDrop',
  // ahead of the picture drop; the handle leaves files to it
  priority: 1050,

  addOptions() {
    return { drop: null };
  },

  addProseMirrorPlugins() {
    const options = this.options;
    return [
      new Plugin({
        key: new PluginKey('blockDrop'),
        props: {
          handleDrop: (_view, event) => options.drop?.(event as DragEvent) ?? false,
        },
      }),
    ];
  },
});
