// Recently visited pages (per workspace, newest first, at most 20), the visit statistics by
// page and by hour of the day that Home and the assistant read, and the record of renames that
// lets an old page name still find its page.
import { kestryAPI } from '$lib/client/kestry-api';
import { isPlainObject, readStoredJson, writeStoredJson } from '$lib/stores/storage';
import { BLANK_PREFIX, HOME_PATH, isAtOrUnder, joinPath } from '$lib/panes/tab-paths';
import { renamedPath, withoutMd } from '$lib/tree/tree-rules';
import { normalizeWorkspacePath } from '$lib/workspace/paths';
import type { WorkspaceSession } from '$lib/workspace/session.svelte';

export const MAX_RECENTS = 20;

export interface PageStats {
  visitCount: number;
  lastVisitedAt: number;
  createdAt: number;
  updatedAt: number;
}

const isSegmentList = (value: unknown): value is string[] =>
  Array.isArray(value) && value.length > 0 && value.every((s) => typeof s === 'string');

function readRecents(key: string): string[][] {
  const value = readStoredJson(key);
  return Array.isArray(value) ? value.filter(isSegmentList) : [];
}

/** Visits of an id that count: not empty, not Home, not a blank tab. */
const isCountedPage = (id: string) => !!id && id !== HOME_PATH && !id.startsWith(BLANK_PREFIX);

export class Recents {
  /** Old page ids to their new ones, for every rename made in this run. */
  pageRenameMap = $state<Record<string, string>>({});

  constructor(private readonly session: Pick<WorkspaceSession, 'workspacePath'>) {}

  getRecentsStorageKey(): string {
    return this.session.workspacePath
      ? `kestry_workspace_recents_${normalizeWorkspacePath(this.session.workspacePath)}`
      : 'kestry_recents';
  }

  getRecents(): string[][] {
    const own = readRecents(this.getRecentsStorageKey());
    return own.length > 0 ? own : readRecents('kestry_recents');
  }

  saveRecents(list: string[][]): void {
    writeStoredJson(this.getRecentsStorageKey(), list.slice(0, MAX_RECENTS));
  }

  getPageStats(): Record<string, PageStats> {
    const value = readStoredJson('kestry_page_stats');
    return isPlainObject(value) ? (value as Record<string, PageStats>) : {};
  }

  savePageStats(stats: Record<string, PageStats>): void {
    writeStoredJson('kestry_page_stats', stats);
  }

  getHourlyStats(): Record<string, Record<string, number>> {
    const value = readStoredJson('kestry_page_hourly_stats');
    return isPlainObject(value) ? (value as Record<string, Record<string, number>>) : {};
  }

  recordPageVisit(id: string): void {
    if (!isCountedPage(id)) return;
    void kestryAPI.recordPageAccess(id);
    const now = Date.now();
    const stats = this.getPageStats();
    const entry = stats[id] ?? { visitCount: 0, lastVisitedAt: now, createdAt: now, updatedAt: 0 };
    stats[id] = { ...entry, visitCount: (entry.visitCount || 0) + 1, lastVisitedAt: now };
    this.savePageStats(stats);

    const path = id.split('/');
    this.saveRecents([path, ...this.getRecents().filter((p) => joinPath(p) !== id)]);

    const hourly = this.getHourlyStats();
    const hour = String(new Date(now).getHours());
    const counts = isPlainObject(hourly[id]) ? hourly[id] : {};
    hourly[id] = { ...counts, [hour]: (counts[hour] ?? 0) + 1 };
    writeStoredJson('kestry_page_hourly_stats', hourly);
  }

  recordPageCreation(id: string): void {
    if (!id || id === HOME_PATH) return;
    const now = Date.now();
    const stats = this.getPageStats();
    stats[id] = { visitCount: 1, lastVisitedAt: now, createdAt: now, updatedAt: 0 };
    this.savePageStats(stats);
    this.recordPageVisit(id);
  }

  recordPageUpdate(id: string): void {
    if (!id || id === HOME_PATH) return;
    const now = Date.now();
    const stats = this.getPageStats();
    const entry = stats[id] ?? { visitCount: 1, lastVisitedAt: now, createdAt: now, updatedAt: 0 };
    stats[id] = { ...entry, lastVisitedAt: now, updatedAt: now };
    this.savePageStats(stats);
  }

  recordPageRename(oldId: string, newId: string): void {
    const from = withoutMd(oldId);
    const to = withoutMd(newId);
    if (!from || !to || from === to) return;
    const map: Record<string, string> = {};
    for (const [key, target] of Object.entries(this.pageRenameMap)) map[key] = target === from ? to : target;
    map[from] = to;
    this.pageRenameMap = map;

    const stats = this.getPageStats();
    if (stats[from]) {
      stats[to] = stats[from];
      delete stats[from];
      this.savePageStats(stats);
    }
    this.saveRecents(this.getRecents().map((p) => renamedPath(joinPath(p), from, to).split('/')));
    const hourly = this.getHourlyStats();
    if (hourly[from]) {
      hourly[to] = hourly[from];
      delete hourly[from];
      writeStoredJson('kestry_page_hourly_stats', hourly);
    }
  }

  recordPageDeletion(id: string): void {
    const page = withoutMd(id);
    const stats = this.getPageStats();
    delete stats[page];
    this.savePageStats(stats);
    const hourly = this.getHourlyStats();
    delete hourly[page];
    writeStoredJson('kestry_page_hourly_stats', hourly);
    this.saveRecents(this.getRecents().filter((p) => !isAtOrUnder(joinPath(p), page)));
  }
}
