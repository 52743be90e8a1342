// The rows each trigger menu lists for its query.
import type { Node as PmNode } from '@tiptap/pm/model';
import type { BlockPreset } from '../presets/block-presets';
import { headingSlug } from '../format/heading-slug';
import { safeColour } from '../format/style-values';

export interface MenuRow {
  key: string;
  title: string;
  detail?: string;
  badge?: string;
  /** a dot's colour, already checked as a colour */
  colour?: string;
  value: unknown;
}

const lower = (s: string) => s.toLowerCase();

export function slashRows(entries: readonly BlockPreset[], query: string): MenuRow[] {
  const q = lower(query.trim());
  return entries
    .filter((p) => !q || lower(p.name).includes(q) || lower(p.description).includes(q) || p.keywords.some((k) => lower(k).includes(q)))
    .map((p) => ({
      key: p.id,
      title: p.name,
      detail: p.description,
      badge: p.badge || (p.group === 'columns' || p.category === 'layout' ? 'Columns' : ''),
      value: p,
    }));
}

export const ENTITY_ROOT = [
  { type: 'task-inline', name: 'Inline Task', description: 'Interactive task checkbox with title', badge: 'Task' },
  { type: 'event-inline', name: 'Inline Event', description: 'Calendar event reference', badge: 'Event' },
] as const;

export function entityRootRows(query: string): MenuRow[] {
  const q = lower(query.trim());
  return ENTITY_ROOT.filter((e) => !q || [e.name, e.description, e.badge].some((s) => lower(s).includes(q))).map((e) => ({
    key: e.type,
    title: e.name,
    detail: e.description,
    badge: e.badge,
    value: e,
  }));
}

export interface TagSource {
  tags: readonly { id: string; name: string; color?: string | null; parentId?: string | null }[];
  /** tag names written in the document, lower case, without "#" */
  written: Iterable<string>;
  colourOf(name: string): string;
}

export interface TagChoice {
  id: string;
  name: string;
  colour: string;
  isNew: boolean;
}

// Tag colours are synced data and go into a style attribute: only a colour may.
const dotColour = (colour: unknown, name: string, source: TagSource) => safeColour(colour) ?? safeColour(source.colourOf(name)) ?? '#3B82F6';

export function tagRows(source: TagSource, query: string): MenuRow[] {
  const q = lower(query.trim().replace(/^#+/, ''));
  const seen = new Set<string>();
  const rows: MenuRow[] = [];
  const byId = new Map(source.tags.map((t) => [t.id, t]));
  const push = (choice: TagChoice, group: string | undefined) =>
    rows.push({ key: choice.id, title: `#${choice.name}`, detail: group ? `[${group}]` : undefined, badge: choice.isNew ? 'Create' : 'Tag', colour: choice.colour, value: choice });
  for (const tag of source.tags) {
    const name = lower(tag.name);
    if (seen.has(name)) continue;
    seen.add(name);
    if (!q || name.includes(q)) push({ id: tag.id, name, colour: dotColour(tag.color, name, source), isNew: false }, tag.parentId ? byId.get(tag.parentId)?.name : undefined);
  }
  for (const written of source.written) {
    const name = lower(written);
    if (seen.has(name)) continue;
    seen.add(name);
    if (!q || name.includes(q)) push({ id: `tag_${name.replaceAll('/', '_')}`, name, colour: dotColour(null, name, source), isNew: false }, undefined);
  }
  if (q && !seen.has(q)) {
    rows.unshift({ key: `new:${q}`, title: `#${q}`, badge: 'Create', colour: dotColour(null, q, source), value: { id: '', name: q, colour: dotColour(null, q, source), isNew: true } });
  }
  return rows;
}

export interface PickerPage {
  id: string;
  title: string;
  path: string;
}

export interface PickerHeading {
  level: number;
  text: string;
  slug: string;
}

export const HEADING_TRIGGER = '& Link to Heading in current page';

export interface PickerSource {
  headings(): PickerHeading[];
  pages(): PickerPage[];
}

/** The link picker's rows: headings of this page after "&" or "#", else the trigger row and pages. */
export function pickerRows(source: PickerSource, query: string): MenuRow[] {
  if (query.startsWith('&') || query.startsWith('#')) {
    const q = lower(query.replace(/^[&#]+/, '').trim());
    return source
      .headings()
      .filter((h) => !q || lower(h.text).includes(q) || h.slug.includes(q))
      .map((h, i) => ({ key: `h${i}:${h.slug}`, title: h.text, detail: `#${h.slug}`, badge: `H${h.level}`, value: { heading: h } }));
  }
  const q = lower(query);
  const trigger: MenuRow = { key: 'trigger', title: HEADING_TRIGGER, badge: 'Anchor', value: { trigger: true } };
  const pages = source.pages();
  const page = (p: PickerPage): MenuRow => ({ key: `p:${p.path}`, title: p.title, detail: p.path, badge: 'Page', value: { page: p } });
  if (!q) return [trigger, ...pages.slice(0, 15).map(page)];
  const matching = pages.filter((p) => lower(p.title).includes(q) || lower(p.path).includes(q)).map(page);
  return '& heading'.includes(q) ? [trigger, ...matching] : matching;
}

/** The headings of a document, in order. */
export function documentHeadings(doc: PmNode): PickerHeading[] {
  const found: PickerHeading[] = [];
  doc.descendants((node) => {
    if (node.type.name !== 'heading') return true;
    const text = node.textContent.trim();
    if (text) found.push({ level: node.attrs.level as number, text, slug: (node.attrs.id as string | null) || headingSlug(text) });
    return false;
  });
  return found;
}

type TreeItem = Record<string, unknown>;
type TreeEntry = string | [string, ...TreeEntry[]];

/** Every page once: the scope tree's pages, the open documents, then the workspace tree's. */
export function pickerPages(scopeTree: readonly TreeItem[], documents: Record<string, unknown>, tree: readonly TreeEntry[]): PickerPage[] {
  const seen = new Set<string>();
  const pages: PickerPage[] = [];
  const add = (path: string, id = path) => {
    const clean = path.replace(/\.md$/i, '');
    if (!clean || seen.has(lower(clean))) return;
    seen.add(lower(clean));
    pages.push({ id, title: clean.slice(clean.lastIndexOf('/') + 1), path: clean });
  };
  const walkScope = (nodes: readonly TreeItem[], prefix: string) => {
    for (const node of nodes) {
      const title = String(node.title ?? '').replace(/\.md$/i, '');
      const path = prefix ? `${prefix}/${title}` : title;
      if (node.nodeType !== 'folder') add(path, typeof node.id === 'string' ? node.id : path);
      if (Array.isArray(node.children)) walkScope(node.children as TreeItem[], path);
    }
  };
  walkScope(scopeTree, '');
  for (const key of Object.keys(documents)) if (!key.startsWith('__')) add(key);
  const walkTree = (entries: readonly TreeEntry[], prefix: string) => {
    for (const entry of entries) {
      if (typeof entry === 'string') add(prefix ? `${prefix}/${entry}` : entry);
      else walkTree(entry.slice(1) as TreeEntry[], prefix ? `${prefix}/${entry[0]}` : entry[0]);
    }
  };
  walkTree(tree, '');
  return pages;
}
