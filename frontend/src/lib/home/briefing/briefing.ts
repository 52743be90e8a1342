// The Home briefing of the current slot: taken from storage, from a prepared record, or built,
// by the assistant within 4 seconds or by the rules. The clock, the storage and the assistant
// are handed in, so that the rules can be run at any hour against a fake.
import type { WorkspaceTree } from '$lib/client/types';
import { flattenTree, withoutMd } from '$lib/tree/tree-rules';
import { briefingSlot, nextPeriodLeadUp, pregenKey, staleSlotKeys, WELCOME_KEY, type Period, type Slot } from './briefing-slots';
import {
  briefingPrompt,
  cleanSuggestion,
  fallbackBriefing,
  findPageByTitle,
  parseBriefingReply,
  relativeAge,
  tokenizeBriefing,
  usagePattern,
  type BriefingToken,
} from './briefing-text';

export interface Briefing {
  period: string;
  dateKey: string;
  greeting: string;
  suggestionText: string;
  suggestedPages: string[];
  tokens: BriefingToken[];
  generatedAt: number;
}

export interface BriefingInputs {
  tree: WorkspaceTree;
  recents: readonly string[][];
  favorites: readonly string[];
  pageStats: Record<string, { lastVisitedAt?: number } | undefined>;
  hourlyStats: Record<string, Record<string, number>>;
}

export interface BriefingStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
  removeItem(key: string): void;
  keys(): string[];
}

export interface BriefingDeps {
  now: () => Date;
  storage: BriefingStorage;
  /** whether the Oskel model may be asked */
  assistantReady: () => boolean;
  /** the assistant's whole answer, or null when it fails or takes longer than `timeoutMs` */
  generate: (prompt: string, mentionedPages: string[], timeoutMs: number) => Promise<string | null>;
}

export const ASSISTANT_TIMEOUT_MS = 4_000;

function readRecord(storage: BriefingStorage, key: string): Briefing | null {
  try {
    const text = storage.getItem(key);
    if (!text) return null;
    const record = JSON.parse(text);
    return record && typeof record === 'object' && typeof record.suggestionText === 'string' ? (record as Briefing) : null;
  } catch {
    return null;
  }
}

function store(storage: BriefingStorage, key: string, briefing: Briefing): void {
  try {
    storage.setItem(key, JSON.stringify(briefing));
  } catch {
    // a full or refused storage only costs the cache
  }
}

function refreshed(record: Briefing, tree: WorkspaceTree): Briefing {
  const suggestionText = cleanSuggestion(record.suggestionText);
  const pages = Array.isArray(record.suggestedPages) ? record.suggestedPages : null;
  return { ...record, suggestionText, tokens: tokenizeBriefing(suggestionText, pages, tree) };
}

const sameSlot = (record: Briefing | null, slot: Slot) => !!record && record.period === slot.period && record.dateKey === slot.dateKey;

export async function loadBriefing(inputs: BriefingInputs, deps: BriefingDeps): Promise<Briefing> {
  const now = deps.now();
  const slot = briefingSlot(now);
  for (const key of staleSlotKeys(safeKeys(deps.storage), now)) {
    try {
      deps.storage.removeItem(key);
    } catch {
      // left for the next load
    }
  }
  const current = readRecord(deps.storage, WELCOME_KEY);
  if (current && sameSlot(current, slot)) return refreshed(current, inputs.tree);
  const prepared = readRecord(deps.storage, pregenKey(slot));
  if (prepared) {
    const briefing = refreshed(prepared, inputs.tree);
    store(deps.storage, WELCOME_KEY, briefing);
    try {
      deps.storage.removeItem(pregenKey(slot));
    } catch {
      // it is read again only for this slot, which now has its record
    }
    return briefing;
  }
  const built = await buildBriefing(slot, inputs, deps);
  store(deps.storage, WELCOME_KEY, built);
  return built;
}

/** In the lead-up to the next period, prepares its briefing once. */
export async function pregenerateBriefing(inputs: BriefingInputs, deps: BriefingDeps): Promise<void> {
  const slot = nextPeriodLeadUp(deps.now());
  if (!slot) return;
  try {
    if (deps.storage.getItem(pregenKey(slot)) !== null) return;
    store(deps.storage, pregenKey(slot), await buildBriefing(slot, inputs, deps));
  } catch {
    // tried again next minute
  }
}

function safeKeys(storage: BriefingStorage): string[] {
  try {
    return storage.keys();
  } catch {
    return [];
  }
}

function timeText(now: Date, period: Period): string {
  const weekday = now.toLocaleDateString(undefined, { weekday: 'long' });
  const time = now.toLocaleTimeString(undefined, { hour: 'numeric', minute: '2-digit' });
  return `${weekday} ${period.replace('_', ' ')} (${time})`;
}

export async function buildBriefing(slot: Slot, inputs: BriefingInputs, deps: BriefingDeps): Promise<Briefing> {
  const now = deps.now();
  const pages = flattenTree(inputs.tree);
  const isPage = (path: string) => pages.some((p) => withoutMd(p.pathStr) === withoutMd(path));

  const recent: { title: string; age: string }[] = [];
  const seen = new Set<string>();
  for (const entry of inputs.recents) {
    const path = Array.isArray(entry) ? entry.join('/') : '';
    if (!path || seen.has(path)) continue;
    seen.add(path);
    if (!isPage(path)) continue;
    const stats = inputs.pageStats[path] ?? inputs.pageStats[withoutMd(path)];
    recent.push({ title: withoutMd(entry[entry.length - 1]), age: relativeAge(stats?.lastVisitedAt, now.getTime()) });
    if (recent.length === 5) break;
  }
  const pinned = inputs.favorites.slice(0, 5).map((path) => {
    const parts = path.split('/');
    const name = withoutMd(parts[parts.length - 1]);
    return `${name} [${parts.length > 1 ? parts[parts.length - 2] : 'pinned'}]`;
  });
  const pattern = usagePattern(slot.period, inputs.hourlyStats, inputs.tree, now);
  const patternName = pattern ? withoutMd(pattern.note.name) : null;

  let reply = null;
  if (deps.assistantReady()) {
    const prompt = briefingPrompt({
      timeText: timeText(now, slot.period),
      recent: recent.map((r) => `${r.title} (${r.age})`),
      pinned,
      pattern: pattern?.patternText ?? null,
    });
    const mentioned = [...recent.map((r) => r.title), ...(patternName ? [patternName] : [])];
    try {
      reply = parseBriefingReply(await deps.generate(prompt, mentioned, ASSISTANT_TIMEOUT_MS));
    } catch {
      reply = null;
    }
  }
  const chosen = reply ?? fallbackBriefing(slot.period, recent.map((r) => r.title), inputs.favorites, patternName);
  const suggestedPages = chosen.suggestedPages
    .map((name) => findPageByTitle(name, inputs.tree))
    .filter((page) => page !== null)
    .map((page) => withoutMd(page.name));
  return {
    period: slot.period,
    dateKey: slot.dateKey,
    greeting: chosen.greeting,
    suggestionText: chosen.suggestionText,
    suggestedPages,
    tokens: tokenizeBriefing(chosen.suggestionText, suggestedPages, inputs.tree),
    generatedAt: now.getTime(),
  };
}
