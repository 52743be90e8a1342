import { Node } from '@tiptap/core';
import type { DOMOutputSpec } from '@tiptap/pm/model';
import { writeHtmlBlock } from '../format/html-block';
import { ALIGNMENTS, safeKeyword, safeLength } from '../format/style-values';
import { imageView } from '../nodes/image-view';
import { INLINE_IMAGE_TYPE } from './inline-image';

declare module '@tiptap/core' {
  interface Commands<ReturnType> {
    kestryImage: {
      setKestryImage: (attrs: Partial<ImageAttrs>) => ReturnType;
      updateKestryImage: (changes: Partial<ImageAttrs>) => ReturnType;
    };
  }
}

export interface ImageAttrs {
  src: string | null;
  alt: string;
  title: string;
  width: string;
  height: string;
  alignment: (typeof ALIGNMENTS)[number];
  caption: string;
  imageId: string | null;
}

// a bare number in a width or height attribute of a plain image means pixels
const withUnit = (v: unknown) => (typeof v === 'string' && /^\d+$/.test(v.trim()) ? `${v.trim()}px` : v);
const width = (v: unknown) => safeLength(withUnit(v), '100%', false);
const height = (v: unknown) => safeLength(withUnit(v), 'auto');
const alignment = (v: unknown) => safeKeyword(v, ALIGNMENTS, 'center');

function readFigure(el: HTMLElement): ImageAttrs {
  const img = el.tagName === 'IMG' ? (el as HTMLImageElement) : el.querySelector('img');
  const figcaption = el.querySelector('figcaption');
  const container = el.querySelector<HTMLElement>('.kestry-image-container');
  const isFigure = el.tagName !== 'IMG';
  return {
    src: img?.getAttribute('src') || el.getAttribute('data-src') || null,
    alt: img?.getAttribute('alt') ?? el.getAttribute('data-alt') ?? '',
    title: img?.getAttribute('title') ?? (isFigure ? el.getAttribute('title') : null) ?? '',
    width: width(el.getAttribute('data-width') || el.getAttribute('width') || el.style.width || container?.style.width),
    height: height(el.getAttribute('data-height') || el.getAttribute('height') || el.style.height || container?.style.height),
    alignment: alignment(el.getAttribute('data-alignment') || el.style.textAlign),
    caption: (figcaption?.textContent || el.getAttribute('data-caption')) ?? '',
    imageId: el.getAttribute('data-image-id') || null,
  };
}

/** The stored figure: attributes in their fixed order, styles built only from allow-listed values. */
export function imageFigureSpec(attrs: ImageAttrs): DOMOutputSpec {
  const w = width(attrs.width);
  const h = height(attrs.height);
  const a = alignment(attrs.alignment);
  const fixedHeight = h !== 'auto';
  const figure: Record<string, string> = {};
  const put = (k: string, v: string | null | undefined) => {
    if (v != null) figure[k] = v;
  };
  put('data-src', attrs.src ?? '');
  put('data-alt', attrs.alt ?? '');
  put('title', attrs.title ?? '');
  put('data-width', w);
  put('data-height', fixedHeight ? h : null);
  put('data-alignment', a);
  put('data-caption', attrs.caption ?? '');
  put('data-image-id', attrs.imageId || null);
  put('data-type', 'kestry-image');
  put('class', 'kestry-image-figure');
  put('style', `text-align: ${a}; margin: 1.75rem 0;`);
  const container = `width: ${w};${fixedHeight ? ` height: ${h};` : ''} display: inline-block; max-width: 100%; text-align: left;`;
  const img = `width: 100%; ${fixedHeight ? 'height: 100%; object-fit: cover;' : 'height: auto;'} border-radius: 0.75rem; display: block;`;
  const caption = attrs.caption
    ? [
        'figcaption',
        {
          class: 'kestry-image-caption',
          style: `margin-top: 0.25rem; padding: 0 0.875rem; font-size: 0.75rem; color: #8E8580; text-align: ${a}; font-style: italic; opacity: 0.85;`,
        },
        attrs.caption,
      ]
    : ['figcaption', { class: 'kestry-image-caption', style: 'display: none;' }];
  return [
    'figure',
    figure,
    ['div', { class: 'kestry-image-container', style: container }, ['img', { src: attrs.src ?? '', alt: attrs.alt ?? '', style: img }]],
    caption,
  ] as DOMOutputSpec;
}

/** An image block, shown with its resize handles, toolbar and caption field. */
export const KestryImage = Node.create({
  name: 'kestryImage',
  group: 'block',
  atom: true,
  selectable: true,
  draggable: true,
  isolating: true,

  addAttributes() {
    return {
      src: { default: null },
      alt: { default: '' },
      title: { default: '' },
      width: { default: '100%' },
      height: { default: 'auto' },
      alignment: { default: 'center' },
      caption: { default: '' },
      imageId: { default: null },
    };
  },

  parseHTML() {
    return [
      { tag: 'figure[data-type="kestry-image"]', getAttrs: (el) => readFigure(el as HTMLElement) },
      { tag: 'figure.kestry-image-figure', getAttrs: (el) => readFigure(el as HTMLElement) },
      // an image among other inline content is an inline image
      { tag: `img[src]:not([data-type="${INLINE_IMAGE_TYPE}"])`, getAttrs: (el) => readFigure(el as HTMLElement) },
    ];
  },

  renderHTML({ node }) {
    return imageFigureSpec(node.attrs as ImageAttrs);
  },

  addStorage() {
    return { markdown: { serialize: writeHtmlBlock } };
  },

  addNodeView() {
    return (props) => imageView(props);
  },

  addCommands() {
    return {
      setKestryImage:
        (attrs) =>
        ({ commands }) =>
          commands.insertContent({ type: this.name, attrs: { width: '100%', alignment: 'center', ...attrs } }) && commands.scrollIntoView(),
      updateKestryImage:
        (changes) =>
        ({ state, commands }) => {
          const selected = (state.selection as { node?: { type: { name: string } } }).node;
          if (selected?.type.name !== this.name) return false;
          return commands.updateAttributes(this.name, changes);
        },
    };
  },
});
