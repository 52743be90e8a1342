// The chat header's focus chip: which part of the workspace Oskel is looking at.
import type { SidebarScope } from '$lib/scope/scope-record';
import { PINNED_VIEWS } from '$lib/panes/tab-paths';

const VIEWS: ReadonlySet<string> = new Set(PINNED_VIEWS);

export function focusChip(scope: SidebarScope | null | undefined, activePath: readonly string[]): { label: string; tooltip: string } {
  const mode = scope?.mode ?? 'workspace';
  if (mode === 'follow_me') {
    const joined = activePath.join('/');
    const last = activePath[activePath.length - 1] ?? '';
    const name = joined && !VIEWS.has(joined) && last ? last.replace(/\.md$/i, '') : 'Current Page';
    return { label: `Focus: ${name}`, tooltip: `Focus Scope: Current Page (${name})` };
  }
  if (mode === 'manual') {
    const name = scope?.label || 'Manual Scope';
    return { label: `Focus: ${name}`, tooltip: `Focus Scope: ${name}` };
  }
  return { label: 'Focus: Workspace', tooltip: 'Focus Scope: Entire Workspace' };
}
