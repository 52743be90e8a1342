// The scope selector's rules that need no screen: its button, the scope tree's search, which
// folders show open, how selected a folder is, and the workspace's task count.
import type { SidebarScope } from '$lib/scope/scope-record';
import { lastSegment as lastPart, withoutMd } from '$lib/tree/tree-rules';

export interface ScopeTreeNode {
  id: string;
  title: string;
  nodeType?: string;
  taskCount?: number;
  children?: ScopeTreeNode[];
}

type Selections = SidebarScope['manualSelections'];

export const isFolder = (node: ScopeTreeNode) => node.nodeType === 'folder';

export const selectionCount = (s: Selections) => s.pageIds.length + s.folderIds.length + s.tagIds.length;
const counted = (n: number) => `${n} ${n === 1 ? 'item' : 'items'}`;

export function scopeButtonText(scope: SidebarScope): string {
  if (scope.mode === 'follow_me') return 'Follow Me';
  if (scope.mode === 'manual') return `Manual (${counted(selectionCount(scope.manualSelections))})`;
  return 'Workspace';
}

const TITLE_ENTRIES = 8;

export function scopeButtonTitle(scope: SidebarScope): string {
  if (scope.mode === 'follow_me') return `Following: ${withoutMd(scope.label || 'Current Page')}`;
  if (scope.mode !== 'manual') return 'Scope: Entire Workspace';
  const s = scope.manualSelections;
  const n = selectionCount(s);
  if (n === 0) return 'Manual Scope: No items selected';
  const entries = [
    ...s.pageIds.map((id) => withoutMd(lastPart(id))),
    ...s.folderIds.map((id) => `📁 ${lastPart(id)}`),
    ...s.tagIds.map((id) => `#${id}`),
  ];
  return `Manual Scope (${n}): ${entries.slice(0, TITLE_ENTRIES).join(', ')}${entries.length > TITLE_ENTRIES ? '...' : ''}`;
}

/** The tree while searching: a node stays when it or anything below it matches. */
export function filterScopeTree(nodes: readonly ScopeTreeNode[], search: string): ScopeTreeNode[] {
  const wanted = search.trim().toLowerCase();
  if (!wanted) return [...nodes];
  const kept: ScopeTreeNode[] = [];
  for (const node of nodes) {
    const children = filterScopeTree(node.children ?? [], wanted);
    if (node.title.toLowerCase().includes(wanted) || node.id.toLowerCase().includes(wanted) || children.length) kept.push(node.children ? { ...node, children } : node);
  }
  return kept;
}

/** A folder's own choice wins; without one it is open while a search text is given. */
export const folderOpen = (expanded: Readonly<Record<string, boolean>>, id: string, searching: boolean) => expanded[id] ?? searching;

export function pagesBelow(node: ScopeTreeNode): string[] {
  const ids: string[] = [];
  for (const child of node.children ?? []) {
    if (isFolder(child)) ids.push(...pagesBelow(child));
    else ids.push(child.id, ...pagesBelow(child));
  }
  return ids;
}

export function folderIds(nodes: readonly ScopeTreeNode[]): string[] {
  return nodes.flatMap((node) => (isFolder(node) ? [node.id, ...folderIds(node.children ?? [])] : folderIds(node.children ?? [])));
}

export function folderSelection(node: ScopeTreeNode, s: Selections): 'full' | 'partial' | 'none' {
  const pages = pagesBelow(node);
  if (s.folderIds.includes(node.id) || (pages.length > 0 && pages.every((id) => s.pageIds.includes(id)))) return 'full';
  return pages.some((id) => s.pageIds.includes(id)) ? 'partial' : 'none';
}

/** Tasks on every page of the tree; folders' own counts are not added. */
export function workspaceTaskCount(nodes: readonly ScopeTreeNode[]): number {
  let total = 0;
  for (const node of nodes) {
    if (!isFolder(node)) total += node.taskCount ?? 0;
    total += workspaceTaskCount(node.children ?? []);
  }
  return total;
}

export function pageIcon(title: string): 'board' | 'list' | 'page' {
  const lower = title.toLowerCase();
  if (lower.includes('kanban')) return 'board';
  if (lower.includes('list')) return 'list';
  return 'page';
}

/** Where the 320 px popover opens under its button, kept 12 px inside the window. */
export function popoverPlace(button: { left: number; right: number; bottom: number }, windowWidth: number): { left: number; top: number } {
  const WIDTH = 320;
  const MARGIN = 12;
  let left = button.left;
  if (left + WIDTH > windowWidth - MARGIN) left = Math.max(MARGIN, button.right - WIDTH);
  return { left, top: button.bottom + 6 };
}
