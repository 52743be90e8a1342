import type { Attrs, DOMParser, Mark, MarkType, NodeType, Schema, TagParseRule } from '@tiptap/pm/model';

/** A construct the token reader leaves to the HTML reader. */
export class Unsupported extends Error {}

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
 * What the schema's HTML reader makes of an element the Markdown renderer would write: the
 * rule ProseMirror picks for it and the attributes that rule reads, found by asking that
 * reader about a like element in an inert document (so that nothing the element names is
 * loaded). Elements without changing content are asked about once.
 */
export class ElementRules {
  private readonly doc = document.implementation.createHTMLDocument('');
  private readonly cache = new Map<string, ElementRule | null>();
  private readonly marks = new Map<string, Mark | null>();

  constructor(
    private readonly schema: Schema,
    private readonly parser: DOMParser,
  ) {}

  element(tag: string, attrs: AttrPairs | null, children: readonly ChildSpec[] = []): HTMLElement {
    const el = this.doc.createElement(tag);
    if (attrs) for (const [name, value] of attrs) el.setAttribute(name, value);
    for (const [childTag, childAttrs] of children) el.appendChild(this.element(childTag, childAttrs));
    return el;
  }

  /** The rule for the element, or null where no rule takes it. */
  ruleFor(el: HTMLElement): ElementRule | null {
    const rule = (this.parser as unknown as RuleMatcher).matchTag(el, NO_CONTEXT);
    if (!rule) return null;
    if (rule.ignore || rule.skip || rule.closeParent || rule.consuming === false) throw new Unsupported(rule.tag);
    return {
      node: rule.node ? this.schema.nodes[rule.node] : null,
      mark: rule.mark ? this.schema.marks[rule.mark] : null,
      attrs: rule.attrs ?? null,
    };
  }

  /** The rule for a like element of the given tag, attributes and child tags, asked once. */
  cached(tag: string, attrs: AttrPairs | null, children: readonly ChildSpec[] = []): ElementRule | null {
    const key = `${tag} ${JSON.stringify(attrs)} ${JSON.stringify(children)}`;
    let found = this.cache.get(key);
    if (found === undefined) {
      if (this.cache.size >= CACHE_LIMIT) this.cache.clear();
      found = this.ruleFor(this.element(tag, attrs, children));
      this.cache.set(key, found);
    }
    return found;
  }

  /** The attributes of the node the element must become; any other outcome is left alone. */
  nodeAttrs(expected: NodeType, tag: string, attrs: AttrPairs | null, children: readonly ChildSpec[] = []): Attrs | null {
    const rule = this.cached(tag, attrs, children);
    if (rule?.node !== expected) throw new Unsupported(`<${tag}> read as ${rule?.node?.name ?? rule?.mark?.name}`);
    return rule.attrs;
  }

  /** The mark an inline element gives its text, or null where it gives none. */
  markOf(tag: string, attrs: AttrPairs | null): Mark | null {
    const key = `${tag} ${JSON.stringify(attrs)}`;
    let mark = this.marks.get(key);
    if (mark === undefined) {
      const rule = this.cached(tag, attrs);
      if (rule?.node) throw new Unsupported(`<${tag}> read as a node`);
      mark = rule?.mark ? rule.mark.create(rule.attrs) : null;
      if (this.marks.size >= CACHE_LIMIT) this.marks.clear();
      this.marks.set(key, mark);
    }
    return mark;
  }
}
