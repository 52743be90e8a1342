// The omnisearch: the query and its lens, the index of the workspace, the ranked results and
// the keyboard model of the palette. While the frame cannot load the palette, opening answers
// false and changes nothing.
import { buildIndex, type SearchHost } from '$lib/search/search-index';
import { lensOf, sigilSwitch, stripSigils, type LensId } from '$lib/search/search-match';
import { computeResults, type SearchEntity } from '$lib/search/search-results';
import { readStored, writeStored } from '$lib/stores/storage';
import { workspaceSearchHost } from './omnisearch-host';

export interface OmnisearchHost extends SearchHost {
  canOpenPalette(): boolean;
  activePath(): string[];
  loadScopedData(): Promise<void>;
  /** Settles once the scope tree the index reads has landed (asking for it the first time). */
  scopeTreeLanded(): Promise<void>;
  updateTaskStatus(id: string, status: string): Promise<boolean>;
  notifyTaskUpdated(change: { id: string; status: string; completed: boolean }): void;
  createPage(title: string): Promise<void>;
}

const PAGE = 20;
const INDEX_FRESH_MS = 1000;
const SCOPE_KEY = 'kestry_search_scope_mode';

export class Omnisearch {
  isOpen = $state(false);
  activeLens = $state<LensId>('global');
  rawQuery = $state('');
  selectedRowIndex = $state(0);
  selectedActionIndex = $state(-1);
  focusZone = $state<'input' | 'row' | 'action'>('input');
  results = $state<SearchEntity[]>([]);
  resultLimit = $state(PAGE);
  totalMatchingCount = $state(0);
  scopeMode = $state<'scoped' | 'global'>('global');
  cachedEntities: SearchEntity[] = [];
  private indexedScopeTree: unknown[] = [];
  lastIndexedTime = 0;

  readonly currentLensConfig = $derived(lensOf(this.activeLens));
  readonly activeItem = $derived<SearchEntity | null>(this.results[this.selectedRowIndex] ?? null);

  constructor(private readonly host: () => OmnisearchHost) {
    this.scopeMode = readStored(SCOPE_KEY) === 'scoped' ? 'scoped' : 'global';
  }

  open(arg: { lens?: string; query?: string } | string = 'global', query = ''): boolean {
    if (!this.host().canOpenPalette()) return false;
    const lens = typeof arg === 'string' ? arg : (arg.lens ?? 'global');
    const text = typeof arg === 'string' ? query : (arg.query ?? '');
    this.activeLens = lensOf(lens).id;
    this.rawQuery = stripSigils(text, this.activeLens);
    this.resetSelection();
    this.isOpen = true;
    this.refreshIndex();
    this.computeResults();
    // The scope tree is asked for when something first reads it: an index built before it
    // landed has the workspace tree's pages in its place.
    void this.host()
      .scopeTreeLanded()
      .then(() => {
        if (!this.isOpen || this.isIndexed(this.host().scopeTree())) return;
        this.refreshIndex(true);
        this.computeResults();
      });
    return true;
  }

  close(): void {
    this.isOpen = false;
    this.selectedActionIndex = -1;
    this.focusZone = 'input';
  }

  toggle(arg?: { lens?: string; query?: string } | string): boolean {
    if (!this.isOpen) return this.open(arg);
    this.close();
    return true;
  }

  private resetSelection(): void {
    this.resultLimit = PAGE;
    this.selectedRowIndex = 0;
    this.selectedActionIndex = -1;
    this.focusZone = 'input';
  }

  setQuery(text: string): void {
    const switched = this.activeLens === 'global' ? sigilSwitch(text) : null;
    if (switched) {
      this.activeLens = switched.lens;
      this.rawQuery = switched.rest;
    } else {
      this.rawQuery = this.activeLens === 'global' ? text : stripSigils(text, this.activeLens);
    }
    this.resetSelection();
    this.computeResults();
  }

  handleInputBackspace(): boolean {
    if (this.rawQuery !== '' || this.activeLens === 'global') return false;
    this.clearLens();
    return true;
  }

  clearLens(): void {
    this.activeLens = 'global';
    this.resetSelection();
    this.computeResults();
  }

  toggleScope(): void {
    this.scopeMode = this.scopeMode === 'scoped' ? 'global' : 'scoped';
    writeStored(SCOPE_KEY, this.scopeMode);
    this.resetSelection();
    this.computeResults();
  }

  loadMore(): void {
    this.resultLimit += PAGE;
    this.computeResults();
  }

  refreshIndex(force = false): void {
    const now = Date.now();
    if (!force && this.cachedEntities.length > 0 && now - this.lastIndexedTime < INDEX_FRESH_MS) return;
    this.indexedScopeTree = this.host().scopeTree();
    this.cachedEntities = buildIndex(this.host(), {
      close: () => this.close(),
      toggleSelectedTask: () => void this.toggleSelectedTask(),
      showTag: (name) => this.showTag(name),
      rebuild: () => this.rebuild(),
    });
    this.lastIndexedTime = now;
  }

  private isIndexed(scopeTree: unknown[]): boolean {
    return scopeTree === this.indexedScopeTree || (scopeTree.length === 0 && this.indexedScopeTree.length === 0);
  }

  computeResults(): void {
    const { results, total } = computeResults(this.cachedEntities, {
      query: this.rawQuery,
      lens: this.activeLens,
      scopeMode: this.scopeMode,
      activePath: this.host().activePath(),
      limit: this.resultLimit,
    });
    this.results = results;
    this.totalMatchingCount = total;
    if (this.selectedRowIndex >= results.length) this.selectedRowIndex = Math.max(0, results.length - 1);
  }

  private showTag(name: string): void {
    this.activeLens = 'taxonomy';
    this.rawQuery = name;
    this.resetSelection();
    this.computeResults();
  }

  private async rebuild(): Promise<void> {
    this.cachedEntities = [];
    await this.host().loadScopedData();
    this.refreshIndex(true);
    this.computeResults();
  }

  navigateDown(): void {
    if (this.results.length === 0) return;
    this.selectedRowIndex = Math.min(this.results.length - 1, this.selectedRowIndex + 1);
    this.focusZone = 'row';
    this.selectedActionIndex = -1;
  }

  navigateUp(): void {
    if (this.results.length === 0) return;
    this.selectedActionIndex = -1;
    if (this.selectedRowIndex <= 0) {
      this.focusZone = 'input';
      return;
    }
    this.selectedRowIndex -= 1;
    this.focusZone = 'row';
  }

  private toRow(index: number): void {
    this.selectedRowIndex = index;
    this.selectedActionIndex = -1;
    this.focusZone = 'row';
  }

  private toInput(): void {
    this.selectedActionIndex = -1;
    this.focusZone = 'input';
  }

  navigateActionNext(): void {
    const item = this.activeItem;
    if (!item) return;
    const last = this.results.length - 1;
    if (this.focusZone === 'input') return this.toRow(0);
    if (this.focusZone === 'row') {
      if (item.actions.length > 0) {
        this.selectedActionIndex = 0;
        this.focusZone = 'action';
      } else if (this.selectedRowIndex < last) this.toRow(this.selectedRowIndex + 1);
      else this.toInput();
      return;
    }
    if (this.selectedActionIndex < item.actions.length - 1) this.selectedActionIndex += 1;
    else if (this.selectedRowIndex < last) this.toRow(this.selectedRowIndex + 1);
    else this.toInput();
  }

  navigateActionPrev(): void {
    if (this.focusZone === 'action') {
      if (this.selectedActionIndex > 0) this.selectedActionIndex -= 1;
      else this.toRow(this.selectedRowIndex);
      return;
    }
    const endOf = (index: number) => {
      const actions = this.results[index]?.actions.length ?? 0;
      this.selectedRowIndex = index;
      this.selectedActionIndex = actions > 0 ? actions - 1 : -1;
      this.focusZone = actions > 0 ? 'action' : 'row';
    };
    if (this.focusZone === 'row') {
      if (this.selectedRowIndex > 0) endOf(this.selectedRowIndex - 1);
      else this.toInput();
      return;
    }
    if (this.results.length > 0) endOf(this.results.length - 1);
  }

  /** Flips the selected task at once; written as "To Do" or "Done", the Tracker's own columns. */
  async toggleSelectedTask(): Promise<void> {
    const item = this.activeItem;
    if (!item || item.kind !== 'task') return;
    const flip = (completed: boolean) => {
      this.results = this.results.map((r) => (r.id === item.id && r.kind === 'task' ? { ...r, isCompleted: completed } : r));
      this.cachedEntities = this.cachedEntities.map((r) => (r.id === item.id && r.kind === 'task' ? { ...r, isCompleted: completed } : r));
    };
    const completed = !item.isCompleted;
    const status = completed ? 'Done' : 'To Do';
    flip(completed);
    const host = this.host();
    if (!item.id.startsWith('mdtask_') && !(await host.updateTaskStatus(item.id, status))) {
      console.error('Failed to sync task status from Omnisearch:', item.id);
      flip(!completed);
      return;
    }
    host.notifyTaskUpdated({ id: item.id, status, completed });
  }

  executeCurrent(): void {
    const item = this.activeItem;
    if (!item) return;
    const action = this.focusZone === 'action' ? item.actions[this.selectedActionIndex] : undefined;
    if (action) action.run(item);
    else this.executePrimary(item);
  }

  executePrimary(item: SearchEntity): void {
    const host = this.host();
    const parts = (item.filePath ?? '').split('/').filter(Boolean);
    switch (item.kind) {
      case 'page':
      case 'folder':
        host.openPath(parts);
        return this.close();
      case 'heading':
        host.openPath(parts);
        host.later('kestry-jump-to-heading', { slug: item.headingSlug, text: item.title });
        return this.close();
      case 'task':
        if (!host.isToolsOpen() && host.canToggleTools()) host.toggleTools();
        if (parts.length) {
          host.openPath(parts);
          host.later('kestry-jump-to-block', { id: item.id });
        }
        return this.close();
      case 'event':
        host.goCalendar();
        return this.close();
      case 'tag':
        return this.showTag(item.title.replace(/^#+/, ''));
      case 'command':
        item.run?.();
    }
  }
}

export const omnisearch = new Omnisearch(() => host ?? (host = workspaceSearchHost()));
let host: OmnisearchHost | null = null;
