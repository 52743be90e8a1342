// The tag manager's list: the tag tree as rows, the flat list of a search, the parents a tag
// may take, and the checks of a name before it is saved. A tag whose parent links come back
// to itself is drawn at the top level; otherwise the cycle would keep it out of the tree.
import type { WorkspaceTag } from '$lib/tags/tag-records';

/** Rows deeper than this are not drawn (32 levels: depths 0 to 31). */
export const MAX_MANAGER_DEPTH = 31;

export interface ManagerRow {
  tag: WorkspaceTag;
  depth: number;
  childCount: number;
  expanded: boolean;
}

function onParentCycle(tag: WorkspaceTag, byId: ReadonlyMap<string, WorkspaceTag>): boolean {
  const seen = new Set<string>();
  let next = tag.parentId ? byId.get(tag.parentId) : undefined;
  while (next && !seen.has(next.id)) {
    if (next.id === tag.id) return true;
    seen.add(next.id);
    next = next.parentId ? byId.get(next.parentId) : undefined;
  }
  return false;
}

/** Each tag's parent as the tree draws it: none for top-level tags. */
export function drawnParents(tags: readonly WorkspaceTag[]): Map<string, string | null> {
  const byId = new Map(tags.map((t) => [t.id, t]));
  return new Map(
    tags.map((t) => [t.id, t.parentId && byId.has(t.parentId) && !onParentCycle(t, byId) ? t.parentId : null]),
  );
}

/** The tree's rows in the store's order; `expanded` maps a tag id to false when collapsed. */
export function managerTreeRows(tags: readonly WorkspaceTag[], expanded: Readonly<Record<string, boolean>>): ManagerRow[] {
  const parents = drawnParents(tags);
  const children = new Map<string | null, WorkspaceTag[]>();
  for (const tag of tags) {
    const parent = parents.get(tag.id) ?? null;
    children.set(parent, [...(children.get(parent) ?? []), tag]);
  }
  const rows: ManagerRow[] = [];
  const visit = (tag: WorkspaceTag, depth: number) => {
    const kids = children.get(tag.id) ?? [];
    const open = expanded[tag.id] !== false;
    rows.push({ tag, depth, childCount: kids.length, expanded: open });
    if (open && depth < MAX_MANAGER_DEPTH) for (const kid of kids) visit(kid, depth + 1);
  };
  for (const root of children.get(null) ?? []) visit(root, 0);
  return rows;
}

/** The tags whose name or description holds the text, in any letter case. */
export function searchManagerTags(tags: readonly WorkspaceTag[], text: string): WorkspaceTag[] {
  const wanted = text.trim().toLowerCase();
  return tags.filter((t) => t.name.toLowerCase().includes(wanted) || (t.description ?? '').toLowerCase().includes(wanted));
}

/** Whether `tag` lies below `ancestorId`, following parent links and stopping on a cycle. */
export function isDescendantOf(tag: WorkspaceTag, ancestorId: string, tags: readonly WorkspaceTag[]): boolean {
  const byId = new Map(tags.map((t) => [t.id, t]));
  const seen = new Set<string>([tag.id]);
  let parentId = tag.parentId;
  while (parentId && !seen.has(parentId)) {
    if (parentId === ancestorId) return true;
    seen.add(parentId);
    parentId = byId.get(parentId)?.parentId ?? null;
  }
  return parentId === ancestorId;
}

/** The tags the edited one may take as parent: all but itself and its descendants. */
export function parentChoices(tags: readonly WorkspaceTag[], editingId: string | null): WorkspaceTag[] {
  if (!editingId) return [...tags];
  return tags.filter((t) => t.id !== editingId && !isDescendantOf(t, editingId, tags));
}

/** The name as saved: trimmed, without leading "#". */
export const cleanTagName = (name: string) => name.trim().replace(/^#+/, '').trim();

/** Why the form cannot save this name, or null. */
export function tagNameProblem(name: string, tags: readonly WorkspaceTag[], editingId: string | null): string | null {
  const cleaned = cleanTagName(name);
  if (!cleaned) return 'Tag name cannot be empty.';
  const key = cleaned.toLowerCase();
  if (tags.some((t) => t.id !== editingId && t.name.toLowerCase() === key)) return `A tag named "${cleaned}" already exists.`;
  return null;
}
