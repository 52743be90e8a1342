import type { Node as PmNode } from '@tiptap/pm/model';
import { Decoration } from '@tiptap/pm/view';
import { headingSlug } from '../../format/heading-slug';
import { LruCache } from '../../lru-cache';

export interface LinkContext {
  /** the pages service's `resolvePageId` */
  resolvePageId?: (page: string) => string | null;
  /** the page open in the editor */
  activePath?: () => string;
  /** the tags service's `findTag` */
  findTag?: (name: string) => { color?: string | null } | null;
  /** changes when cached page ids go stale (workspace path, number of recorded renames) */
  pageCacheKey?: () => string;
  /** changes when cached tags go stale (workspace path, number of tags) */
  tagCacheKey?: () => string;
}

export interface WikilinkTarget {
  page: string;
  heading: string | null;
}

/**
 * "&h" and "#h" name a heading of this page; "p&h" and "p#h" one of page p; else the whole is a
 * page. The first "&" splits, else the first "#": a page named "C#" is reached as "C#&h".
 */
export function parseWikilinkTarget(target: string): WikilinkTarget {
  const at = target.includes('&') ? target.indexOf('&') : target.indexOf('#');
  if (at < 0) return { page: target.trim(), heading: null };
  return { page: target.slice(0, at).trim(), heading: target.slice(at + 1).trim() || null };
}

const WIKILINK = /\[\[([^\]|\n]+)(?:\|([^\]\n]*))?\]\]/g;
const TAG = /(^|[\s([{])(#[A-Za-z_\u00C0-\u024F][A-Za-z0-9_\u00C0-\u024F/-]*)/g;
const HEX_COLOUR = /^#(?:[0-9a-f]{3}|[0-9a-f]{6}|[0-9a-f]{8})$/i;

export class LinkDecorator {
  private readonly pages = new LruCache<string, string | null>(500);
  private readonly tags = new LruCache<string, { color?: string | null } | null>(500);
  private pageKey = '';
  private tagKey = '';

  constructor(private readonly ctx: LinkContext) {}

  private pageId(page: string): string {
    const key = this.ctx.pageCacheKey?.() ?? '';
    if (key !== this.pageKey) {
      this.pages.clear();
      this.pageKey = key;
    }
    if (!page) return this.ctx.activePath?.() ?? '';
    return this.pages.through(page, (p) => this.ctx.resolvePageId?.(p) ?? p) ?? page;
  }

  private tag(name: string) {
    const key = this.ctx.tagCacheKey?.() ?? '';
    if (key !== this.tagKey) {
      this.tags.clear();
      this.tagKey = key;
    }
    return this.tags.through(name, (n) => this.ctx.findTag?.(n) ?? null);
  }

  /** Adds the block's link and tag decorations to `out`. */
  decorations(block: PmNode, start: number, selFrom: number, selTo: number, out: Decoration[]): void {
    block.forEach((child, offset) => {
      if (!child.isText || !child.text) return;
      const base = start + offset;
      this.wikilinks(child.text, base, selFrom, selTo, out);
      if (block.type.name !== 'heading' && !child.marks.some((m) => m.type.name === 'link' || m.type.name === 'code')) {
        this.tagMarks(block, offset, child.text, base, out);
      }
    });
  }

  private wikilinks(text: string, base: number, selFrom: number, selTo: number, out: Decoration[]) {
    if (!text.includes('[[')) return;
    WIKILINK.lastIndex = 0;
    for (let m = WIKILINK.exec(text); m; m = WIKILINK.exec(text)) {
      const from = base + m.index;
      const to = from + m[0].length;
      if (selFrom >= from && selTo <= to) {
        out.push(Decoration.inline(from, to, { class: 'kestry-wikilink-editing' }));
        continue;
      }
      const target = m[1].trim();
      const { page, heading } = parseWikilinkTarget(target);
      const attrs: Record<string, string> = {
        class: 'kestry-wikilink',
        'data-target': target,
        'data-page-id': this.pageId(page),
      };
      if (heading) attrs['data-heading-slug'] = headingSlug(heading);
      const alias = m[2] !== undefined;
      const visibleFrom = alias ? from + 2 + m[1].length + 1 : from + 2;
      out.push(Decoration.inline(from, visibleFrom, { class: 'cm-formatting-hidden' }));
      out.push(Decoration.inline(visibleFrom, to - 2, attrs));
      out.push(Decoration.inline(to - 2, to, { class: 'cm-formatting-hidden' }));
    }
  }

  private tagMarks(block: PmNode, offset: number, text: string, base: number, out: Decoration[]) {
    if (!text.includes('#')) return;
    // a tag after an odd number of backticks in the block sits in typed inline code
    const before = block.textBetween(0, offset, '', '\uFFFC');
    TAG.lastIndex = 0;
    for (let m = TAG.exec(text); m; m = TAG.exec(text)) {
      const tag = m[2];
      const at = m.index + m[1].length;
      if (HEX_COLOUR.test(tag)) continue;
      const ticks = ((before + text.slice(0, at)).match(/`/g) ?? []).length;
      if (ticks % 2 === 1) continue;
      const attrs: Record<string, string> = { class: 'kestry-editor-tag', 'data-tag': tag };
      const known = this.tag(tag.slice(1));
      if (known?.color) attrs.style = `--tag-color: ${known.color};`;
      out.push(Decoration.inline(base + at, base + at + tag.length, attrs));
    }
  }
}
