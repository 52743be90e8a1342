import { Node } from '@tiptap/core';
import type { Node as PmNode } from '@tiptap/pm/model';
import { linkDestination, quotedTitle } from '../format/markdown-writers';
import type { KestryMarkdownState } from '../format/serializer-state';

/** The mark the reader puts on an image that stands among other inline content. */
export const INLINE_IMAGE_TYPE = 'inline-image';

/** `![alt](src "title")`, as the image was written in the text. */
function writeInlineImage(state: KestryMarkdownState, node: PmNode) {
  state.text('![', false);
  state.text(String(node.attrs.alt ?? ''));
  state.text('](' + linkDestination(String(node.attrs.src ?? '')) + quotedTitle(node.attrs.title) + ')', false);
}

/**
 * An image inside text (an icon in a sentence, a badge in a link): it stays in its line. An
 * image alone in its paragraph is an image block (`kestryImage`).
 */
export const InlineImage = Node.create({
  name: 'inlineImage',
  group: 'inline',
  inline: true,
  atom: true,
  selectable: true,
  draggable: true,
  // before the image block's rule, which takes any other image
  priority: 110,

  addAttributes() {
    return {
      src: { default: '' },
      alt: { default: '' },
      title: { default: '' },
    };
  },

  parseHTML() {
    return [
      {
        tag: `img[data-type="${INLINE_IMAGE_TYPE}"]`,
        getAttrs: (el) => ({
          src: (el as HTMLElement).getAttribute('src') ?? '',
          alt: (el as HTMLElement).getAttribute('alt') ?? '',
          title: (el as HTMLElement).getAttribute('title') ?? '',
        }),
      },
    ];
  },

  renderHTML({ node }) {
    return [
      'img',
      {
        src: node.attrs.src ?? '',
        alt: node.attrs.alt ?? '',
        ...(node.attrs.title ? { title: node.attrs.title } : {}),
        'data-type': INLINE_IMAGE_TYPE,
        class: 'kestry-inline-image',
      },
    ];
  },

  addStorage() {
    return { markdown: { serialize: writeInlineImage } };
  },
});
