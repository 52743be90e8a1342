import { DOMParser, type ParseRule, type Schema, type TagParseRule } from '@tiptap/pm/model';
import { ownAttrs } from './own-attrs';

/** A selector for one element, beginning with its tag name: the rule can only match that tag. */
const ONE_TAG = /^([a-z][a-z0-9-]*)(?:[.#[:][^\s,>+~]*)?$/i;

interface RuleContext {
  matchesContext(context: string): boolean;
}

/**
 * The schema's HTML reader, looking for an element's rule only among the rules written for its
 * tag and those for any tag, in their order, instead of trying every rule's selector on every
 * element: with the note's forty-odd rules that was most of the reading of a large note. The
 * rules, their order and what they give are ProseMirror's own, but for attributes that are all
 * the defaults, which are given as none.
 */
export class TagIndexedParser extends DOMParser {
  private readonly tagRules: TagParseRule[];
  private readonly byTag = new Map<string, number[]>();
  private readonly forAnyTag: number[] = [];
  private readonly candidates = new Map<string, number[]>();

  constructor(schema: Schema, rules: readonly ParseRule[]) {
    super(schema, rules);
    this.tagRules = rules.filter((rule): rule is TagParseRule => (rule as TagParseRule).tag != null);
    this.tagRules.forEach((rule, i) => {
      const tag = ONE_TAG.exec(rule.tag)?.[1].toLowerCase();
      if (!tag) this.forAnyTag.push(i);
      else this.byTag.set(tag, [...(this.byTag.get(tag) ?? []), i]);
    });
  }

  private candidatesFor(tag: string): number[] {
    let found = this.candidates.get(tag);
    if (!found) {
      found = [...(this.byTag.get(tag) ?? []), ...this.forAnyTag].sort((a, b) => a - b);
      this.candidates.set(tag, found);
    }
    return found;
  }

  /** ProseMirror's rule lookup for an element (same contract), over the element's candidates. */
  matchTag(dom: HTMLElement, context: RuleContext, after?: TagParseRule): TagParseRule | undefined {
    const start = after ? this.tagRules.indexOf(after) + 1 : 0;
    for (const i of this.candidatesFor((dom.localName ?? '').toLowerCase())) {
      if (i < start) continue;
      const rule = this.tagRules[i];
      if (!dom.matches(rule.tag)) continue;
      if (rule.namespace !== undefined && dom.namespaceURI != rule.namespace) continue;
      if (rule.context && !context.matchesContext(rule.context)) continue;
      if (rule.getAttrs) {
        const attrs = rule.getAttrs(dom);
        if (attrs === false) continue;
        // attributes that are all the defaults are given as none, so that the node or mark
        // shares its type's default attributes (and their drawing) instead of a copy of them
        const type = rule.node ? this.schema.nodes[rule.node] : rule.mark ? this.schema.marks[rule.mark] : null;
        rule.attrs = (type ? ownAttrs(type, attrs || null) : attrs) || undefined;
      }
      return rule;
    }
    return undefined;
  }
}

/** Makes the schema's own HTML reader (the one the editor and its commands use) the indexed one. */
export function useTagIndexedParser(schema: Schema): void {
  if (schema.cached.domParser instanceof TagIndexedParser) return;
  schema.cached.domParser = new TagIndexedParser(schema, DOMParser.fromSchema(schema).rules);
}
