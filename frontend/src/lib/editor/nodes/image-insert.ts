// Dropped and pasted picture files: shrunk, stored in the image library, then placed.
import { Extension, type Editor } from '@tiptap/core';
import { Plugin, PluginKey } from '@tiptap/pm/state';
import { compressImageFile, type CompressedImage } from './compress-image';

export interface ImageSaver {
  /** the stored record (with `id` and `data`), or null when it was not stored */
  saveImage(image: {
    filename: string;
    mimeType: string;
    data: string;
    width: number | null;
    height: number | null;
    sizeBytes: number | null;
  }): Promise<Record<string, unknown> | null>;
  /** the pane that took the drop becomes the focused one */
  focusPane?(): void;
}

const imageFiles = (list: FileList | null | undefined) => Array.from(list ?? []).filter((f) => f.type.startsWith('image/') || /\.(png|jpe?g|gif|webp|svg|bmp|avif)$/i.test(f.name));

const text = (value: unknown) => (typeof value === 'string' ? value : '');

/**
 * The image block's attributes from what the image library handed back, or null when it gave
 * no picture. Only known fields of the right type are taken; the block's own rules check them.
 */
export function chosenImageAttrs(chosen: unknown, fallbackAlt = '') {
  const image = chosen as Record<string, unknown> | null;
  if (typeof image?.src !== 'string' || !image.src) return null;
  return {
    src: image.src,
    alt: text(image.alt) || fallbackAlt,
    caption: text(image.caption),
    width: text(image.width) || '100%',
    alignment: (text(image.alignment) || 'center') as 'left' | 'center' | 'right',
    imageId: text(image.imageId) || null,
  };
}

const stem = (name: string) => name.replace(/\.[^./\\]*$/, '');

/** The image's attributes once it is stored (or, when that failed, from its local data). */
export async function storedImage(saver: ImageSaver | null, file: File, pastedName: string | null) {
  const prepared: CompressedImage = await compressImageFile(file);
  const filename = pastedName ?? prepared.filename;
  let record: Record<string, unknown> | null = null;
  try {
    record = saver
      ? await saver.saveImage({
          filename,
          mimeType: prepared.mimeType,
          data: prepared.dataUrl,
          width: prepared.width || null,
          height: prepared.height || null,
          sizeBytes: prepared.sizeBytes || null,
        })
      : null;
  } catch (error) {
    console.error('Failed to save image:', error);
  }
  const src = typeof record?.data === 'string' && record.data ? record.data : prepared.dataUrl;
  return {
    src,
    alt: pastedName ? 'Pasted Image' : stem(file.name),
    width: '100%',
    alignment: 'center' as const,
    caption: '',
    imageId: typeof record?.id === 'string' ? record.id : null,
  };
}

async function placeAt(editor: Editor, saver: ImageSaver | null, files: File[], at: number | null, pasted: boolean) {
  let pos = at;
  for (const file of files) {
    const pastedName = pasted && !file.name ? `Pasted_Image_${Date.now()}.webp` : null;
    const attrs = await storedImage(saver, file, pastedName);
    if (editor.isDestroyed) return;
    if (pos === null) {
      editor.commands.setKestryImage(attrs);
      continue;
    }
    const node = editor.schema.nodes.kestryImage.create(attrs);
    const $pos = editor.state.doc.resolve(Math.min(pos, editor.state.doc.content.size));
    // a block goes between blocks: after the one holding the drop point
    const insertAt = $pos.depth > 0 ? $pos.after(1) : $pos.pos;
    editor.view.dispatch(editor.state.tr.insert(insertAt, node));
    pos = insertAt + node.nodeSize;
  }
}

export const ImageInsertion = Extension.create<{ saver: ImageSaver | null }>({
  name: 'imageInsertion',

  addOptions() {
    return { saver: null };
  },

  addProseMirrorPlugins() {
    const editor = this.editor;
    const saver = () => this.options.saver;
    return [
      new Plugin({
        key: new PluginKey('imageInsertion'),
        props: {
          handleDrop(view, event) {
            const files = imageFiles((event as DragEvent).dataTransfer?.files);
            if (files.length === 0) return false;
            event.preventDefault();
            const at = view.posAtCoords({ left: (event as DragEvent).clientX, top: (event as DragEvent).clientY });
            saver()?.focusPane?.();
            void placeAt(editor, saver(), files, at?.pos ?? view.state.selection.from, false);
            return true;
          },
          handlePaste(_view, event) {
            const files = imageFiles(event.clipboardData?.files);
            if (files.length === 0) return false;
            event.preventDefault();
            void placeAt(editor, saver(), files, null, true);
            return true;
          },
        },
      }),
    ];
  },
});
