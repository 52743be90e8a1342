// The workspace's tags (loaded from the database, seeded with the defaults when it has none),
// their colours, and the sidebar's tag filter, which narrows the tree to the pages of one tag
// and of its sub-tags.
import { kestryAPI } from '$lib/client/kestry-api';
import { DEFAULT_TAG_ITEMS, type TagItem } from '$lib/stores/presets';
import { readStoredJson, writeStoredJson } from '$lib/stores/storage';
import type { AssistantScope } from '$lib/scope/scope.svelte';
import type { TreeView } from '$lib/tree/tree-view.svelte';
import { withoutMd } from '$lib/tree/tree-rules';
import { hashedTagColor, normalizeTagName, parentsFirst, randomTagId, readTag, tagNamesInText, type WorkspaceTag } from './tag-records';

export class Tags {
  workspaceTags = $state<WorkspaceTag[]>(DEFAULT_TAG_ITEMS.map((tag) => ({ ...tag })));
  activeTagFilter = $state<string | null>(null);
  matchingTagPagePaths = $state<Set<string>>(new Set());

  /** `documents` gives the open pages' texts, whose "#tags" the filter matches too. */
  constructor(
    private readonly tree: Pick<TreeView, 'expandAncestors'>,
    private readonly scope: Pick<AssistantScope, 'setManualTagIds'>,
    private readonly documents: () => Record<string, { content?: string }>,
  ) {
    const tags = readStoredJson('kestry_workspace_tags');
    if (Array.isArray(tags) && tags.length > 0) this.workspaceTags = tags as WorkspaceTag[];
  }

  /** While a filter is on: the page paths it matches (several spellings each); else null. */
  get filterMatches(): ReadonlySet<string> | null {
    return this.activeTagFilter ? this.matchingTagPagePaths : null;
  }

  findTag(value: string | null | undefined): WorkspaceTag | undefined {
    if (!value) return undefined;
    const key = normalizeTagName(value);
    const tags = this.workspaceTags;
    const found =
      tags.find((t) => t.id === value) ??
      tags.find((t) => t.id.toLowerCase() === key) ??
      tags.find((t) => t.name.toLowerCase() === key);
    if (found || !key.includes('/')) return found;
    const last = key.slice(key.lastIndexOf('/') + 1);
    return tags.find((t) => t.name.toLowerCase() === last);
  }

  getTagColor(name: string): string {
    return this.findTag(name)?.color || hashedTagColor(name);
  }

  async loadTagsFromDb(): Promise<void> {
    try {
      const stored = (await kestryAPI.getTags()).map(readTag).filter((t): t is WorkspaceTag => t !== null);
      if (stored.length > 0) {
        this.workspaceTags = stored;
        return;
      }
      const local = readStoredJson('kestry_workspace_tags');
      const seeds = (Array.isArray(local) && local.length > 0 ? local : DEFAULT_TAG_ITEMS)
        .map(readTag)
        .filter((t): t is WorkspaceTag => t !== null);
      for (const tag of parentsFirst(seeds)) {
        await kestryAPI.createTag({
          id: tag.id,
          name: tag.name,
          color: tag.color,
          parentId: tag.parentId,
          description: tag.description ?? null,
        });
      }
      // Without a planner (its commands not available) this stays empty: no tags to filter by.
      this.workspaceTags = (await kestryAPI.getTags()).map(readTag).filter((t): t is WorkspaceTag => t !== null);
    } catch (error) {
      console.error('Failed to load tags from DB:', error);
    }
  }

  getAllTags(): WorkspaceTag[] {
    return this.workspaceTags;
  }

  getTagUsage(name: string): { total: number; notes: number; tasks: number; cards: number } {
    const notes = this.findTag(name)?.itemCount ?? 0;
    return { total: notes, notes, tasks: 0, cards: 0 };
  }

  getTagUsageCounts(): Record<string, { total: number; notes: number; tasks: number; cards: number }> {
    return Object.fromEntries(this.workspaceTags.map((t) => [t.id, this.getTagUsage(t.id)]));
  }

  addTag(tag: Partial<TagItem> & { name: string }): WorkspaceTag {
    const name = normalizeTagName(tag.name);
    const existing = this.workspaceTags.find((t) => t.name.toLowerCase() === name);
    if (existing) return existing;
    const created: WorkspaceTag = {
      ...tag,
      id: tag.id || randomTagId(),
      name,
      color: tag.color || hashedTagColor(name),
      parentId: tag.parentId ?? null,
      itemCount: 0,
    };
    this.workspaceTags = [...this.workspaceTags, created];
    void kestryAPI.createTag({
      id: created.id,
      name: created.name,
      color: created.color,
      parentId: created.parentId,
      description: created.description ?? null,
    });
    this.saveWorkspaceTags();
    return this.workspaceTags[this.workspaceTags.length - 1];
  }

  updateTag(id: string, changes: Partial<TagItem>): void {
    const next = { ...changes };
    if (typeof next.name === 'string') next.name = normalizeTagName(next.name);
    this.workspaceTags = this.workspaceTags.map((t) => (t.id === id ? { ...t, ...next } : t));
    void kestryAPI.updateTag({
      id,
      name: next.name,
      color: next.color,
      parentId: next.parentId ?? undefined,
      clearParentId: next.parentId === null,
      description: next.description ?? undefined,
      clearDescription: next.description === null,
    });
    this.saveWorkspaceTags();
  }

  deleteTag(id: string): void {
    const gone = this.workspaceTags.find((t) => t.id === id);
    if (!gone) return;
    this.workspaceTags = this.workspaceTags
      .filter((t) => t.id !== id)
      .map((t) => (t.parentId === id ? { ...t, parentId: gone.parentId ?? null } : t));
    if (this.activeTagFilter === id) this.clearTagFilter();
    void kestryAPI.deleteTag(id);
    this.saveWorkspaceTags();
  }

  reorderTags(list: WorkspaceTag[]): void {
    this.setWorkspaceTags(list);
  }

  setWorkspaceTags(list: WorkspaceTag[]): void {
    this.workspaceTags = [...list];
    this.saveWorkspaceTags();
  }

  resetWorkspaceTags(): void {
    this.setWorkspaceTags(DEFAULT_TAG_ITEMS.map((t) => ({ ...t })));
  }

  saveWorkspaceTags(): void {
    writeStoredJson('kestry_workspace_tags', this.workspaceTags);
  }

  toggleTagFilter(id: string): void {
    if (this.activeTagFilter === id) {
      this.clearTagFilter();
      return;
    }
    this.activeTagFilter = id;
    this.scope.setManualTagIds([id]);
    void this.updateMatchingTagPages();
  }

  clearTagFilter(): void {
    this.activeTagFilter = null;
    this.matchingTagPagePaths = new Set();
    this.scope.setManualTagIds([]);
  }

  async updateMatchingTagPages(): Promise<void> {
    const filter = this.activeTagFilter;
    if (!filter) {
      this.matchingTagPagePaths = new Set();
      return;
    }
    const ids = [filter];
    for (let i = 0; i < ids.length; i += 1) {
      for (const child of this.workspaceTags) if (child.parentId === ids[i] && !ids.includes(child.id)) ids.push(child.id);
    }
    const names = ids.map((tagId) => this.workspaceTags.find((t) => t.id === tagId)?.name.toLowerCase()).filter(
      (n): n is string => !!n,
    );

    const matching = new Set<string>();
    const pages = new Set<string>();
    const addPage = (path: string) => {
      const trimmed = path.trim().replace(/\\/g, '/');
      pages.add(withoutMd(trimmed));
      for (const form of [trimmed, `${withoutMd(trimmed)}.md`, withoutMd(trimmed)]) {
        matching.add(form);
        matching.add(form.toLowerCase());
      }
    };
    const collect = async (tagId: string, logFailure: boolean) => {
      try {
        const items = await kestryAPI.getTaggedItems(tagId);
        for (const item of items) {
          if (item?.itemType === 'page' && typeof item.itemId === 'string') addPage(item.itemId);
        }
      } catch (error) {
        if (logFailure) console.error('Error fetching tagged items for tag', tagId, error);
      }
    };
    for (const tagId of ids) await collect(tagId, true);
    for (const name of names) {
      const older = `tag_${name.replace(/\//g, '_')}`;
      if (!ids.includes(older)) await collect(older, false);
    }
    const wanted = new Set(names);
    for (const [path, doc] of Object.entries(this.documents())) {
      if ([...tagNamesInText(doc.content ?? '')].some((n) => wanted.has(n))) addPage(path);
    }

    if (this.activeTagFilter !== filter) return;
    this.matchingTagPagePaths = matching;
    for (const page of pages) this.tree.expandAncestors(page);
  }

  /** A page was written: while a filter is on, its matches are read again. */
  refreshAfterSave(): void {
    if (this.activeTagFilter) void this.updateMatchingTagPages();
  }
}
