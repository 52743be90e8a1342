// The assistant's context scope: the whole workspace, the page on show ("follow me") or a
// manual choice of pages, folders and tags. Every change is stored at once.
import { isPlainObject, readStoredJson, writeStoredJson } from '$lib/stores/storage';
import { joinPath } from '$lib/panes/tab-paths';
import { withoutMd } from '$lib/tree/tree-rules';
import { defaultSidebarScope, manualScopeLabel, normalizeStoredScope, type SidebarScope } from './scope-record';

const toggled = (list: string[], id: string) => (list.includes(id) ? list.filter((x) => x !== id) : [...list, id]);

export class AssistantScope {
  sidebarScope = $state<SidebarScope>(defaultSidebarScope());

  /** `currentPagePath` gives the path shown in the primary pane, which "follow me" starts from. */
  constructor(private readonly currentPagePath: () => readonly string[] | null) {
    const scope = readStoredJson('kestry_sidebar_scope');
    if (isPlainObject(scope)) this.sidebarScope = normalizeStoredScope(scope);
  }

  persistScope(): void {
    writeStoredJson('kestry_sidebar_scope', this.sidebarScope);
  }

  setScope(partial: Partial<SidebarScope>): void {
    this.sidebarScope = { ...this.sidebarScope, ...partial };
    this.persistScope();
  }

  setScopeMode(mode: SidebarScope['mode']): void {
    if (mode === 'follow_me') {
      this.sidebarScope = { ...this.sidebarScope, mode, isPinned: false };
      this.autoUpdateScopeFromNavigation(this.currentPagePath() ?? []);
    } else if (mode === 'workspace') {
      this.sidebarScope = { ...this.sidebarScope, mode, type: 'workspace', nodeId: null, label: 'Workspace', isPinned: true };
    } else {
      this.sidebarScope = { ...this.sidebarScope, mode, isPinned: true };
      this.updateManualScopeLabel();
    }
    this.persistScope();
  }

  setManualSelections(partial: Partial<SidebarScope['manualSelections']>): void {
    const current = this.sidebarScope.manualSelections;
    this.sidebarScope = {
      ...this.sidebarScope,
      mode: 'manual',
      isPinned: true,
      manualSelections: {
        pageIds: partial.pageIds ? [...partial.pageIds] : current.pageIds,
        folderIds: partial.folderIds ? [...partial.folderIds] : current.folderIds,
        tagIds: partial.tagIds ? [...partial.tagIds] : current.tagIds,
      },
    };
    this.updateManualScopeLabel();
  }

  toggleManualPage(id: string): void {
    this.setManualSelections({ pageIds: toggled(this.sidebarScope.manualSelections.pageIds, id) });
  }

  toggleManualTag(id: string): void {
    this.setManualSelections({ tagIds: toggled(this.sidebarScope.manualSelections.tagIds, id) });
  }

  toggleManualFolder(id: string, pageIdsInside: string[] = []): void {
    const { folderIds, pageIds } = this.sidebarScope.manualSelections;
    if (folderIds.includes(id)) {
      this.setManualSelections({
        folderIds: folderIds.filter((f) => f !== id),
        pageIds: pageIds.filter((p) => !pageIdsInside.includes(p)),
      });
    } else {
      this.setManualSelections({
        folderIds: [...folderIds, id],
        pageIds: [...new Set([...pageIds, ...pageIdsInside])],
      });
    }
  }

  clearManualSelections(): void {
    this.setManualSelections({ pageIds: [], folderIds: [], tagIds: [] });
  }

  updateManualScopeLabel(): void {
    this.sidebarScope = { ...this.sidebarScope, label: manualScopeLabel(this.sidebarScope.manualSelections) };
    this.persistScope();
  }

  setScopeNode(nodeId: string | null, type: SidebarScope['type'], label: string): void {
    const kept = this.sidebarScope.manualSelections;
    const hasSelections = kept.pageIds.length + kept.folderIds.length + kept.tagIds.length > 0;
    const built = {
      pageIds: type === 'page' && nodeId ? [nodeId] : [],
      folderIds: type === 'folder' && nodeId ? [nodeId] : [],
      tagIds: [],
    };
    this.sidebarScope = {
      mode: type === 'workspace' ? 'workspace' : 'manual',
      type,
      nodeId,
      label,
      isPinned: true,
      manualSelections: hasSelections ? kept : built,
    };
    this.persistScope();
  }

  toggleScopePin(): void {
    this.setScope({ isPinned: !this.sidebarScope.isPinned });
  }

  resetScopeToWorkspace(): void {
    this.setScope({ mode: 'workspace', type: 'workspace', nodeId: null, label: 'Workspace', isPinned: true });
  }

  autoUpdateScopeFromNavigation(path: readonly string[] | string): void {
    if (this.sidebarScope.mode !== 'follow_me') return;
    const segments = typeof path === 'string' ? path.split('/').filter(Boolean) : [...path];
    if (segments.length === 0 || segments[0].startsWith('__')) {
      this.sidebarScope = { ...this.sidebarScope, type: 'workspace', nodeId: null, label: 'Workspace' };
    } else {
      this.sidebarScope = {
        ...this.sidebarScope,
        type: 'page',
        nodeId: joinPath(segments),
        label: withoutMd(segments[segments.length - 1]),
      };
    }
    this.persistScope();
  }

  /** The tags of the manual choice; the tag filter keeps them in step with itself. */
  setManualTagIds(tagIds: string[]): void {
    this.sidebarScope = {
      ...this.sidebarScope,
      manualSelections: { ...this.sidebarScope.manualSelections, tagIds },
    };
    this.persistScope();
  }
}
