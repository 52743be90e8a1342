// What the Tracker and the Calendar keep of the planner's items: by the assistant scope, by the
// sidebar's tag filter and by the text typed into the view's filter.
import type { SidebarScope } from '$lib/scope/scope-record';

export type Item = Record<string, unknown>;

const str = (value: unknown) => (typeof value === 'string' ? value : '');

export const isDoneStatus = (status: unknown) => ['done', 'completed'].includes(str(status).toLowerCase());

const isPagePath = (path: readonly string[] | null | undefined) =>
  !!path && path.length > 0 && !!path[0] && !path[0].startsWith('__');

/** The page "follow me" follows: the right pane's when split and on a page, else the left's. */
export function followedPage(isSplit: boolean, left: readonly string[] | null, right: readonly string[] | null): string | null {
  if (isSplit && isPagePath(right)) return right!.join('/');
  if (isPagePath(left)) return left!.join('/');
  return null;
}

export interface ScopeView {
  mode: SidebarScope['mode'] | undefined;
  followed: string | null;
  manualPaths: readonly string[];
  /** the Calendar keeps items without a page while following one; the Tracker does not */
  keepsUnlinked?: boolean;
}

export function inScope(nodeId: unknown, scope: ScopeView): boolean {
  const node = str(nodeId);
  if (scope.mode === 'follow_me') {
    if (!scope.followed) return true;
    if (!node) return !!scope.keepsUnlinked;
    return node === scope.followed || node.includes(scope.followed);
  }
  if (scope.mode === 'manual') return !!node && scope.manualPaths.some((p) => node === p || node.includes(p));
  return true;
}

const bareTag = (value: unknown) => str(value).toLowerCase().replace(/^#+/, '');

export function hasActiveTag(
  tags: unknown,
  activeTagFilter: string | null | undefined,
  findTag: (value: string) => { name: string } | undefined,
): boolean {
  if (!activeTagFilter) return true;
  const wanted = bareTag(activeTagFilter);
  const list = Array.isArray(tags) ? tags : [];
  return list.some((tag) => bareTag(tag) === wanted || findTag(str(tag))?.name.toLowerCase() === wanted);
}

export function matchesText(filter: string, texts: readonly unknown[], tags: unknown): boolean {
  const q = filter.trim().toLowerCase();
  if (!q) return true;
  const all = [...texts, ...(Array.isArray(tags) ? tags : [])];
  return all.some((t) => str(t).toLowerCase().includes(q));
}

/** The colour of a tag chip: the tag's own when it is a safe colour, else the fallback. */
export function tagChip(
  tag: unknown,
  tags: readonly { id: string; name: string; color?: string }[],
  fallback: string,
  safe: (value: unknown) => string | null,
): { name: string; color: string } {
  const text = str(tag);
  const key = text.toLowerCase();
  const found = tags.find((t) => t.id.toLowerCase() === key || t.name.toLowerCase() === key);
  return { name: found?.name ?? text, color: safe(found?.color) ?? fallback };
}
