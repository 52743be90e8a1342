// Tags as the workspace reads them: names in their stored form, the colour a name gets when it
// has none, the names written in a note's text, and records read from the database or storage.
import { PRESET_LIGHT_COLORS, type TagItem } from '$lib/stores/presets';

/** A tag as the workspace holds it: the stored record and its number of tagged items. */
export type WorkspaceTag = TagItem & { itemCount?: number };

const TAG_IN_TEXT = /(?:^|[\s([{])#([a-zA-Z\u00C0-\u024F_][a-zA-Z0-9_\-/]*)/g;

/** A tag name as stored: trimmed, without leading "#", lower case. */
export const normalizeTagName = (name: string) => name.trim().replace(/^#+/, '').toLowerCase();

/** The same colour for a name on every run: one of the twelve preset light colours. */
export function hashedTagColor(name: string): string {
  const key = name.replace(/^#+/, '').toLowerCase();
  let h = 0;
  for (let i = 0; i < key.length; i += 1) h = ((h << 5) - h + key.charCodeAt(i)) | 0;
  return PRESET_LIGHT_COLORS[Math.abs(h) % PRESET_LIGHT_COLORS.length];
}

/** Every tag name written as "#name" in a note's text, lower case. */
export function tagNamesInText(text: string): Set<string> {
  const names = new Set<string>();
  for (const match of text.matchAll(TAG_IN_TEXT)) names.add(match[1].toLowerCase());
  return names;
}

export const randomTagId = () =>
  `tag_${Date.now()}_${Array.from({ length: 5 }, () => Math.floor(Math.random() * 36).toString(36)).join('')}`;

export function readTag(value: unknown): WorkspaceTag | null {
  if (!value || typeof value !== 'object') return null;
  const tag = value as Record<string, unknown>;
  if (typeof tag.id !== 'string' || typeof tag.name !== 'string') return null;
  return {
    ...(tag as object),
    id: tag.id,
    name: tag.name,
    color: typeof tag.color === 'string' && tag.color ? tag.color : hashedTagColor(tag.name),
    parentId: typeof tag.parentId === 'string' && tag.parentId ? tag.parentId : null,
    itemCount: typeof tag.itemCount === 'number' ? tag.itemCount : 0,
  };
}

/**
 * The tags in an order where each comes after its parent, so that creating them one by one
 * never names a parent that is not stored yet (the database refuses that link). Tags whose
 * parents form a cycle keep their order at the end.
 */
export function parentsFirst<T extends { id: string; parentId?: string | null }>(tags: T[]): T[] {
  const known = new Set(tags.map((tag) => tag.id));
  const placed = new Set<string>();
  const ordered: T[] = [];
  let waiting = tags;
  while (waiting.length > 0) {
    const next = waiting.filter((tag) => !(tag.parentId && known.has(tag.parentId) && !placed.has(tag.parentId)));
    if (next.length === 0) break;
    for (const tag of next) {
      ordered.push(tag);
      placed.add(tag.id);
    }
    waiting = waiting.filter((tag) => !placed.has(tag.id));
  }
  return [...ordered, ...waiting];
}
