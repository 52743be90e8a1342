// The page paths a manual scope covers: its pages, its folders (whose pages the selector has
// already added) and every cached page that carries one of its tags, in the JSON of a board or
// list page or as a hashtag in the text. The Tracker, the Calendar and the tools panel's
// widgets filter by these paths.
import { tagNamesInText } from '$lib/tags/tag-records';
import type { SidebarScope } from './scope-record';

type Selections = SidebarScope['manualSelections'];
type FoundTag = { id: string; name: string } | undefined;

/** Trimmed, "/" separators, no leading or trailing "/", no final ".md". */
export function normalizePagePath(text: string | null | undefined): string {
  return (text ?? '')
    .trim()
    .replace(/\\/g, '/')
    .replace(/^\/+|\/+$/g, '')
    .replace(/\.md$/i, '');
}

const lower = (value: unknown) => (typeof value === 'string' ? value.toLowerCase() : '');

function jsonTagsMatch(content: string, wanted: ReadonlySet<string>): boolean {
  let parsed: unknown;
  try {
    parsed = JSON.parse(content);
  } catch {
    return false;
  }
  if (!parsed || typeof parsed !== 'object') return false;
  const record = parsed as Record<string, unknown>;
  const hit = (value: unknown) => typeof value === 'string' && (wanted.has(value) || wanted.has(value.toLowerCase()));
  const tags = Array.isArray(record.tags) ? record.tags : [];
  for (const entry of tags) {
    if (entry && typeof entry === 'object') {
      const tag = entry as Record<string, unknown>;
      if (hit(tag.id) || wanted.has(lower(tag.name))) return true;
    } else if (hit(entry)) return true;
  }
  for (const key of ['tasks', 'cards']) {
    const items = Array.isArray(record[key]) ? (record[key] as unknown[]) : [];
    for (const item of items) {
      const itemTags = item && typeof item === 'object' ? (item as Record<string, unknown>).tags : null;
      if (Array.isArray(itemTags) && itemTags.some(hit)) return true;
    }
  }
  return false;
}

function hashtagsMatch(content: string, wanted: ReadonlySet<string>): boolean {
  for (const name of tagNamesInText(content)) {
    if (wanted.has(name)) return true;
    if (name.includes('/') && wanted.has(name.slice(name.lastIndexOf('/') + 1))) return true;
  }
  return false;
}

export function manualScopePagePaths(
  selections: Selections | null | undefined,
  documents: Readonly<Record<string, { content?: string | null } | undefined>>,
  findTag: (idOrName: string) => FoundTag,
): string[] {
  if (!selections) return [];
  const paths = new Set<string>();
  const add = (path: string) => {
    const n = normalizePagePath(path);
    if (!n) return;
    paths.add(n);
    paths.add(`${n}.md`);
  };
  for (const id of selections.pageIds ?? []) add(id);
  for (const id of selections.folderIds ?? []) add(id);

  const tagIds = selections.tagIds ?? [];
  if (tagIds.length > 0) {
    const wanted = new Set<string>();
    for (const id of tagIds) {
      wanted.add(id);
      wanted.add(id.toLowerCase().replace(/^#+/, ''));
      const tag = findTag(id);
      if (tag) {
        wanted.add(tag.name.toLowerCase());
        wanted.add(tag.id);
      }
    }
    for (const [path, doc] of Object.entries(documents)) {
      const content = doc?.content;
      if (!content) continue;
      const structured = /^\s*[[{]/.test(content);
      if ((structured && jsonTagsMatch(content.trim(), wanted)) || hashtagsMatch(content, wanted)) add(path);
    }
  }
  return [...paths];
}
