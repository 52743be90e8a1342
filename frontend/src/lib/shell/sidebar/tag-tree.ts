// The tag filter's list: root tags (no parent, or a parent that no longer exists) with their
// sub-tags as a tree at most nine levels deep, root tags without children apart, and a flat
// list while searching.
import type { WorkspaceTag } from '$lib/tags/tag-records';

export const MAX_TAG_DEPTH = 8;

export interface TagRow {
  tag: WorkspaceTag;
  depth: number;
  hasChildren: boolean;
  expanded: boolean;
}

export function childrenOf(tags: readonly WorkspaceTag[]): Map<string, WorkspaceTag[]> {
  const map = new Map<string, WorkspaceTag[]>();
  for (const tag of tags) {
    if (!tag.parentId) continue;
    const list = map.get(tag.parentId) ?? [];
    list.push(tag);
    map.set(tag.parentId, list);
  }
  return map;
}

export function rootTags(tags: readonly WorkspaceTag[]): WorkspaceTag[] {
  const ids = new Set(tags.map((t) => t.id));
  return tags.filter((t) => !t.parentId || !ids.has(t.parentId));
}

/** The hierarchy group's rows: each root tag with children, and below it its open sub-trees. */
export function hierarchyRows(tags: readonly WorkspaceTag[], collapsed: ReadonlySet<string>): TagRow[] {
  const children = childrenOf(tags);
  const rows: TagRow[] = [];
  const visit = (tag: WorkspaceTag, depth: number, path: Set<string>) => {
    const kids = (children.get(tag.id) ?? []).filter((child) => !path.has(child.id));
    const expanded = !collapsed.has(tag.id);
    rows.push({ tag, depth, hasChildren: kids.length > 0, expanded });
    if (!expanded || depth >= MAX_TAG_DEPTH) return;
    for (const child of kids) visit(child, depth + 1, new Set([...path, child.id]));
  };
  for (const root of rootTags(tags)) {
    if ((children.get(root.id) ?? []).length > 0) visit(root, 0, new Set([root.id]));
  }
  return rows;
}

export function orphanTags(tags: readonly WorkspaceTag[]): WorkspaceTag[] {
  const children = childrenOf(tags);
  return rootTags(tags).filter((tag) => (children.get(tag.id) ?? []).length === 0);
}

export function searchTags(tags: readonly WorkspaceTag[], text: string): WorkspaceTag[] {
  const wanted = text.trim().toLowerCase();
  return tags.filter((tag) => tag.name.toLowerCase().includes(wanted));
}
