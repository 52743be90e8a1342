import type { AnyExtension } from '@tiptap/core';
import StarterKit from '@tiptap/starter-kit';

/**
 * The note's own takes on two of the kit's marks, for text written elsewhere to keep its meaning:
 * - inline code goes with any other mark (`**run `make` now**`, a link whose text is code), and
 *   is the innermost mark, as a code span holds no formatting of its own;
 * - a link is kept whatever its address (another app's scheme, an empty one): which addresses a
 *   click may open is decided where links are opened, and the link's element in the page still
 *   gets no address the framework does not allow.
 */
const OWN_MARKS: Record<string, (extension: AnyExtension) => AnyExtension> = {
  code: (extension) => extension.extend({ excludes: '', priority: 90 }),
  link: (extension) =>
    extension.extend({
      parseHTML() {
        return [{ tag: 'a[href]' }];
      },
    }),
};

/** The framework's kit with the note's marks. */
export const NoteStarterKit = StarterKit.extend({
  addExtensions() {
    const kit = (this.parent?.() ?? []) as AnyExtension[];
    return kit.map((extension) => OWN_MARKS[extension.name]?.(extension) ?? extension);
  },
});
