// The omnisearch's entities and its ranking: the lens filter, the scoped mode, the score of
// each match with its boosts, the order and the removal of duplicates.
import { matchText, type LensId, type Range } from './search-match';

export type EntityKind = 'page' | 'folder' | 'heading' | 'task' | 'event' | 'tag' | 'command';

export interface EntityAction {
  id: string;
  label: string;
  icon: string;
  shortcutHint?: string;
  run: (item: SearchEntity) => void;
}

export interface SearchEntity {
  id: string;
  kind: EntityKind;
  title: string;
  subtitle?: string;
  filePath?: string;
  score: number;
  nodeId?: string;
  pageType?: 'page';
  headingSlug?: string;
  isCompleted?: boolean;
  priority?: string;
  dateIso?: string;
  relativeDateLabel?: string;
  isOverdue?: boolean;
  tag?: string;
  color?: string;
  mainAction: { label: string; icon: string };
  actions: EntityAction[];
  run?: () => void;
  /** a command whose dialog this build cannot show: drawn, but it does nothing */
  disabled?: boolean;
  matchedIndices?: Range[];
}

export interface ResultQuery {
  query: string;
  lens: LensId;
  scopeMode: 'scoped' | 'global';
  activePath: readonly string[];
  limit: number;
}

const LENS_KINDS: Partial<Record<LensId, readonly EntityKind[]>> = {
  actionables: ['task', 'event'],
  taxonomy: ['tag'],
  headings: ['heading'],
  documents: ['page', 'folder'],
  commands: ['command'],
};

export function computeResults(index: readonly SearchEntity[], request: ResultQuery): { results: SearchEntity[]; total: number } {
  const q = request.query.trim();
  const active = request.activePath.join('/');
  const parent = request.activePath.slice(0, -1).join('/');
  const kinds = LENS_KINDS[request.lens];
  let items = index.filter((item) =>
    request.lens === 'in_page' ? item.filePath === active : kinds ? kinds.includes(item.kind) : true,
  );
  if (request.scopeMode === 'scoped' && request.lens !== 'commands') {
    items = items.filter(
      (item) => item.kind !== 'command' && !!item.filePath && (item.filePath === active || (!!parent && item.filePath.startsWith(parent))),
    );
  }
  const scored: SearchEntity[] = [];
  for (const item of items) {
    const title = matchText(q, item.title);
    const subtitle = item.subtitle ? matchText(q, item.subtitle) : null;
    if (!title && !subtitle) continue;
    let score = (title?.score ?? 0) + 0.4 * (subtitle?.score ?? 0);
    if (item.filePath && item.filePath === active) score += 1000;
    else if (parent && item.filePath?.startsWith(parent)) score += 500;
    if (item.kind === 'task') {
      if (item.isCompleted) score -= 300;
      else {
        if (item.isOverdue) score += 80;
        if (item.priority === 'urgent' || item.priority === 'high') score += 50;
      }
    }
    scored.push({ ...item, score, matchedIndices: title?.ranges ?? [] });
  }
  // Array sort is stable: equal scores keep the index's order.
  scored.sort((a, b) => b.score - a.score);
  const seen = new Set<string>();
  const unique = scored.filter((item) => {
    const keys = [`${item.kind}\u0000${item.id}`, `${item.kind}\u0000${item.title.toLowerCase()}\u0000${item.filePath ?? ''}`];
    if (keys.some((k) => seen.has(k))) return false;
    for (const k of keys) seen.add(k);
    return true;
  });
  return { results: unique.slice(0, request.limit), total: unique.length };
}
