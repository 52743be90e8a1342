import type { Attrs, DOMParser, Mark, MarkType, NodeType, Schema, TagParseRule } from '@tiptap/pm/model';
import { LruCache } from '../lru-cache';
import { inertDocument } from './inert-document';
import { ownAttrs } from './own-attrs';

/**
 * Thrown where the token reader cannot read a block the way the HTML reader would; the block is
 * then read as HTML. Not an `Error`: a large note has hundreds of such blocks, and an error
 * takes a stack trace each time it is made.
 */
export class Unsupported {
  constructor(readonly reason: string) {}
}

export type AttrPairs = ReadonlyArray<readonly [string, string]>;

/** A child element of a like element: its tag and attributes. */
export type ChildSpec = readonly [string, AttrPairs | null];

export interface ElementRule {
  node: NodeType | null;
  mark: MarkType | null;
  attrs: Attrs | null;
}

interface RuleMatcher {
  matchTag(dom: HTMLElement, context: unknown): TagParseRule | undefined;
}

// a rule that depends on where the element stands is not one the token reader can apply alone
const NO_CONTEXT = {
  matchesContext(): boolean {
    throw new Unsupported('a parse rule with a context');
  },
};

const CACHE_LIMIT = 4000;

/**
 * Inline HTML elements the HTML parser nests as written inside a paragraph (when they close in
 * order), which ProseMirror reads as a mark, an inline atom or just their content.
 */
const PLAIN_INLINE = new Set(['span', 'u', 'b', 'i', 'em', 'strong', 's', 'del', 'strike', 'ins', 'code', 'sub', 'sup', 'mark', 'small', 'kbd']);
const END_TAG = /^<\/([a-zA-Z][a-zA-Z0-9]*)[\t\n\f\r ]*>$/;

/** An inline HTML tag as the token reader reads it: an end tag, or an element that opens. */
export interface InlineHtml {
  closes?: string;
  opens?: string;
  node?: NodeType;
  attrs?: Attrs | null;
  mark?: Mark | null;
}

/**
 * What the schema's HTML reader makes of an element the Markdown renderer would write: the
 * rule ProseMirror picks for it and the attributes that rule reads, found by asking that
 * reader about a like element in an inert document (so that nothing the element names is
 * loaded). Elements without changing content are asked about once.
 */
export class ElementRules {
  private readonly doc = inertDocument();
  private readonly cache = new LruCache<string, ElementRule | null>(CACHE_LIMIT);
  private readonly marks = new LruCache<string, Mark | null>(CACHE_LIMIT);
  private readonly inlineTags = new LruCache<string, InlineHtml>(CACHE_LIMIT);
  private readonly fragmentHost = this.doc.createElement('div');
  private blockSelector: string | null = null;

  constructor(
    private readonly schema: Schema,
    private readonly parser: DOMParser,
  ) {}

  private element(tag: string, attrs: AttrPairs | null, children: readonly ChildSpec[] = []): HTMLElement {
    const el = this.doc.createElement(tag);
    if (attrs) for (const [name, value] of attrs) el.setAttribute(name, value);
    for (const [childTag, childAttrs] of children) el.appendChild(this.element(childTag, childAttrs));
    return el;
  }

  /** The rule for the element, or null where no rule takes it. */
  private ruleFor(el: HTMLElement): ElementRule | null {
    const rule = (this.parser as unknown as RuleMatcher).matchTag(el, NO_CONTEXT);
    if (!rule) return null;
    if (rule.ignore || rule.skip || rule.closeParent || rule.consuming === false) throw new Unsupported(rule.tag);
    const node = rule.node ? this.schema.nodes[rule.node] : null;
    const mark = rule.mark ? this.schema.marks[rule.mark] : null;
    const type = node ?? mark;
    return { node, mark, attrs: type ? ownAttrs(type, rule.attrs ?? null) : (rule.attrs ?? null) };
  }

  /** The rule for a like element of the given tag, attributes and child tags, asked once. */
  cached(tag: string, attrs: AttrPairs | null, children: readonly ChildSpec[] = []): ElementRule | null {
    // most elements of a note are a bare tag: their key is made without serialising anything
    const key = attrs || children.length ? `${tag} ${JSON.stringify(attrs)} ${JSON.stringify(children)}` : tag;
    return this.cache.through(key, () => this.ruleFor(this.element(tag, attrs, children)));
  }

  /** The attributes of the node the element must become; any other outcome is left alone. */
  nodeAttrs(expected: NodeType, tag: string, attrs: AttrPairs | null, children: readonly ChildSpec[] = []): Attrs | null {
    const rule = this.cached(tag, attrs, children);
    if (rule?.node !== expected) throw new Unsupported(`<${tag}> read as ${rule?.node?.name ?? rule?.mark?.name}`);
    return rule.attrs;
  }

  /**
   * An inline HTML tag (a markdown-it `html_inline` token): the element it opens, parsed as
   * the HTML parser parses it, and what ProseMirror makes of that element; or the tag it ends.
   */
  inlineHtml(html: string): InlineHtml {
    return this.inlineTags.through(html, () => {
      const end = END_TAG.exec(html);
      if (end) return { closes: end[1].toLowerCase() };
      this.fragmentHost.innerHTML = html;
      const el = this.fragmentHost.firstChild as HTMLElement | null;
      if (this.fragmentHost.childNodes.length !== 1 || el?.nodeType !== 1 || el.firstChild) throw new Unsupported('inline HTML');
      const name = el.localName;
      // a style may give marks, and the reader's clean-up takes blocks out of paragraphs
      if (!PLAIN_INLINE.has(name) || el.hasAttribute('style') || el.matches(this.blockTags())) throw new Unsupported(`<${name}>`);
      const rule = this.ruleFor(el);
      if (rule?.node && !(rule.node.isInline && rule.node.isLeaf)) throw new Unsupported(`<${name}> read as a block`);
      return rule?.node
        ? { opens: name, node: rule.node, attrs: rule.attrs }
        : { opens: name, mark: rule?.mark ? rule.mark.create(rule.attrs) : null };
    });
  }

  /** The tags of the schema's block nodes, as tiptap-markdown's reader looks for them in paragraphs. */
  private blockTags(): string {
    this.blockSelector ??= Object.values(this.schema.nodes)
      .filter((type) => type.isBlock)
      .flatMap((type) => (type.spec.parseDOM ?? []).map((rule) => rule.tag))
      .filter(Boolean)
      .join(',');
    return this.blockSelector;
  }

  /** The mark an inline element gives its text, or null where it gives none. */
  markOf(tag: string, attrs: AttrPairs | null): Mark | null {
    return this.marks.through(attrs ? `${tag} ${JSON.stringify(attrs)}` : tag, () => {
      const rule = this.cached(tag, attrs);
      if (rule?.node) throw new Unsupported(`<${tag}> read as a node`);
      return rule?.mark ? rule.mark.create(rule.attrs) : null;
    });
  }
}
