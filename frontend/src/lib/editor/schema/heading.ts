import { mergeAttributes } from '@tiptap/core';
import Heading from '@tiptap/extension-heading';
import type { Node as PmNode } from '@tiptap/pm/model';
import { headingSlug } from '../format/heading-slug';
import { LruCache } from '../lru-cache';

const slugs = new LruCache<string, string>(500);

/** A heading's anchor: its own id, else the slug of its text. */
export function headingAnchor(node: PmNode): string {
  const id = node.attrs.id as string | null;
  return id || slugs.through(node.textContent, headingSlug);
}

export const KestryHeading = Heading.extend({
  addAttributes() {
    return {
      ...this.parent?.(),
      id: {
        default: null,
        parseHTML: (el: HTMLElement) => el.getAttribute('id') || el.getAttribute('data-heading-slug') || null,
        // written by renderHTML below, together with the slug attribute
        renderHTML: () => ({}),
      },
    };
  },

  renderHTML({ node, HTMLAttributes }) {
    const anchor = headingAnchor(node);
    const level = this.options.levels.includes(node.attrs.level) ? node.attrs.level : this.options.levels[0];
    return [
      `h${level}`,
      mergeAttributes(this.options.HTMLAttributes, HTMLAttributes, { id: anchor, 'data-heading-slug': anchor }),
      0,
    ];
  },
}).configure({ levels: [1, 2, 3, 4, 5, 6] });
