// The assistant's context scope as a record: its default, its label in manual mode, and a
// stored record (older ones lack the mode or the selections) brought into today's form.
import { isPlainObject, isStringList } from '$lib/stores/storage';

export interface SidebarScope {
  mode: 'workspace' | 'follow_me' | 'manual';
  type: 'workspace' | 'page' | 'folder' | 'tag';
  nodeId: string | null;
  label: string;
  isPinned: boolean;
  manualSelections: { pageIds: string[]; folderIds: string[]; tagIds: string[] };
}

export function defaultSidebarScope(): SidebarScope {
  return {
    mode: 'workspace',
    type: 'workspace',
    nodeId: null,
    label: 'Workspace',
    isPinned: true,
    manualSelections: { pageIds: [], folderIds: [], tagIds: [] },
  };
}

export function manualScopeLabel(selections: SidebarScope['manualSelections']): string {
  const n = selections.pageIds.length + selections.folderIds.length + selections.tagIds.length;
  return `Manual (${n} ${n === 1 ? 'item' : 'items'})`;
}

/** A stored scope record in today's form (older records lack mode or selections). */
export function normalizeStoredScope(value: Record<string, unknown>): SidebarScope {
  const type = value.type as SidebarScope['type'] | undefined;
  const nodeId = typeof value.nodeId === 'string' ? value.nodeId : null;
  const mode: SidebarScope['mode'] =
    value.mode === 'workspace' || value.mode === 'follow_me' || value.mode === 'manual'
      ? value.mode
      : value.isPinned === false
        ? 'follow_me'
        : type === 'workspace'
          ? 'workspace'
          : 'manual';
  const stored = isPlainObject(value.manualSelections) ? value.manualSelections : null;
  const manualSelections = stored
    ? {
        pageIds: isStringList(stored.pageIds) ? stored.pageIds : [],
        folderIds: isStringList(stored.folderIds) ? stored.folderIds : [],
        tagIds: isStringList(stored.tagIds) ? stored.tagIds : [],
      }
    : {
        pageIds: type === 'page' && nodeId ? [nodeId] : [],
        folderIds: type === 'folder' && nodeId ? [nodeId] : [],
        tagIds: [],
      };
  const label = typeof value.label === 'string' && value.label && value.label !== 'Entire Workspace' ? value.label : 'Workspace';
  return {
    mode,
    type: type ?? (mode === 'workspace' ? 'workspace' : 'page'),
    nodeId,
    label,
    isPinned: typeof value.isPinned === 'boolean' ? value.isPinned : mode !== 'follow_me',
    manualSelections,
  };
}
