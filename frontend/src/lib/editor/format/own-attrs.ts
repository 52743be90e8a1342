import type { Attrs, MarkType, NodeType } from '@tiptap/pm/model';

const defaultsOf = new WeakMap<NodeType | MarkType, Attrs | null>();

/**
 * The attributes as given, or null where they are all the type's defaults: a node or mark made
 * without attributes shares its type's default ones, where given ones are copied for each, and
 * the editor draws nodes that share attributes from one drawing.
 */
export function ownAttrs(type: NodeType | MarkType, attrs: Attrs | null): Attrs | null {
  if (!attrs) return null;
  if (!defaultsOf.has(type)) {
    let defaults: Attrs | null = null;
    try {
      defaults = type.create(null).attrs;
    } catch {
      // an attribute without a default
    }
    defaultsOf.set(type, defaults);
  }
  const defaults = defaultsOf.get(type);
  if (!defaults) return attrs;
  for (const name of Object.keys(defaults)) if (attrs[name] !== undefined && attrs[name] !== defaults[name]) return attrs;
  return null;
}
