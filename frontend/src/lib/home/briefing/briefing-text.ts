// The words of a Home briefing: the assistant's prompt and how its reply is read, the sentence
// the rules write without it, and the sentence cut into text and page links.
import type { WorkspaceTree } from '$lib/client/types';
import { flattenTree, withoutMd, type TreePage } from '$lib/tree/tree-rules';
import type { Period } from './briefing-slots';

export interface BriefingToken {
  type: 'text' | 'link';
  content: string;
  path?: string[];
}

export interface BriefingReply {
  suggestionText: string;
  suggestedPages: string[];
  greeting: string;
}

const LEADING_GREETING = /^(?:good\s+(?:morning|afternoon|evening|day)|welcome(?:\s+back)?)[,.:;]?\s*/i;

/** The sentence without "!", without a greeting in front, with a capital first letter. */
export function cleanSuggestion(text: string): string {
  const plain = text.trim().replace(/!/g, '.').replace(LEADING_GREETING, '');
  return plain ? plain[0].toUpperCase() + plain.slice(1) : plain;
}

export function parseBriefingReply(text: string | null | undefined): BriefingReply | null {
  if (!text) return null;
  const start = text.indexOf('{');
  const end = text.lastIndexOf('}');
  if (start < 0 || end <= start) return null;
  let reply: unknown;
  try {
    reply = JSON.parse(text.slice(start, end + 1));
  } catch {
    return null;
  }
  if (!reply || typeof reply !== 'object' || Array.isArray(reply)) return null;
  const record = reply as Record<string, unknown>;
  if (typeof record.suggestion_text !== 'string') return null;
  const pages = Array.isArray(record.suggested_pages)
    ? record.suggested_pages.map((p) => String(p).trim()).filter(Boolean)
    : [];
  return {
    suggestionText: cleanSuggestion(record.suggestion_text),
    suggestedPages: pages,
    greeting: typeof record.greeting === 'string' ? record.greeting.trim().replace(/!/g, '.') : '',
  };
}

const pageName = (name: string) => withoutMd(name.trim());

export function findPageByTitle(title: string, tree: WorkspaceTree): TreePage | null {
  const wanted = pageName(title).toLowerCase();
  if (!wanted) return null;
  const pages = flattenTree(tree);
  return (
    pages.find((p) => pageName(p.name).toLowerCase() === wanted) ??
    pages.find((p) => {
      const name = pageName(p.name).toLowerCase();
      return name.includes(wanted) || wanted.includes(name);
    }) ??
    null
  );
}

const escapeRegExp = (text: string) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');

/**
 * The sentence as text and links. A name links between "[[" and "]]", in quotes, or as a whole
 * word; the word edges are Unicode-aware, so "Café" and "C++" link too.
 */
export function tokenizeBriefing(text: string, pageNames: readonly string[] | null | undefined, tree: WorkspaceTree): BriefingToken[] {
  if (!text) return [];
  const used = new Set<string>();
  const patterns: { name: string; pattern: RegExp }[] = [];
  for (const raw of pageNames ?? []) {
    const name = pageName(raw);
    if (!name || used.has(name.toLowerCase())) continue;
    used.add(name.toLowerCase());
    const e = escapeRegExp(name);
    patterns.push({
      name,
      pattern: new RegExp(`\\[\\[${e}\\]\\]|'${e}'|"${e}"|(?<![\\p{L}\\p{N}_])${e}(?![\\p{L}\\p{N}_])`, 'giu'),
    });
  }
  for (const match of text.matchAll(/\[\[(.+?)\]\]/g)) {
    const name = pageName(match[1]);
    if (!name || used.has(name.toLowerCase())) continue;
    used.add(name.toLowerCase());
    patterns.push({ name, pattern: new RegExp(`\\[\\[${escapeRegExp(match[1])}\\]\\]`, 'gu') });
  }
  if (patterns.length === 0) return [{ type: 'text', content: text }];

  const kept: { start: number; end: number; name: string }[] = [];
  for (const { name, pattern } of patterns) {
    for (const match of text.matchAll(pattern)) {
      const start = match.index;
      const end = start + match[0].length;
      if (kept.some((k) => start < k.end && end > k.start)) continue;
      kept.push({ start, end, name });
    }
  }
  kept.sort((a, b) => a.start - b.start);
  const tokens: BriefingToken[] = [];
  let at = 0;
  for (const match of kept) {
    if (match.start > at) tokens.push({ type: 'text', content: text.slice(at, match.start) });
    const page = findPageByTitle(match.name, tree);
    tokens.push(page ? { type: 'link', content: match.name, path: page.path } : { type: 'link', content: match.name });
    at = match.end;
  }
  if (at < text.length) tokens.push({ type: 'text', content: text.slice(at) });
  return tokens;
}

/** "just now", "5 minutes ago", "yesterday", "2 weeks ago", … for a time in milliseconds. */
export function relativeAge(time: number | null | undefined, now: number): string {
  if (!time) return 'recently';
  const seconds = Math.floor((now - time) / 1000);
  const plural = (n: number, word: string) => `${n} ${word}${n === 1 ? '' : 's'} ago`;
  if (seconds < 60) return 'just now';
  const minutes = Math.floor(seconds / 60);
  if (minutes < 60) return plural(minutes, 'minute');
  const hours = Math.floor(minutes / 60);
  if (hours < 24) return plural(hours, 'hour');
  const days = Math.floor(hours / 24);
  if (days === 1) return 'yesterday';
  if (days < 7) return `${days} days ago`;
  if (days < 30) return `${Math.floor(days / 7)} weeks ago`;
  return `${Math.floor(days / 30)} months ago`;
}

const PERIOD_HOURS: Record<Period, number[]> = {
  morning: [5, 6, 7, 8, 9, 10, 11],
  afternoon: [12, 13, 14, 15, 16],
  evening: [17, 18, 19, 20, 21],
  late_night: [22, 23, 0, 1, 2, 3, 4],
};

export interface UsagePattern {
  note: TreePage;
  patternText: string;
}

export function usagePattern(
  period: Period,
  hourlyStats: Record<string, Record<string, number>>,
  tree: WorkspaceTree,
  now: Date,
): UsagePattern | null {
  const pages = flattenTree(tree);
  if (pages.length === 0) return null;
  let best: { page: TreePage; sum: number } | null = null;
  for (const [path, hours] of Object.entries(hourlyStats ?? {})) {
    const page = pages.find((p) => withoutMd(p.pathStr) === withoutMd(path));
    if (!page || !hours || typeof hours !== 'object') continue;
    const sum = PERIOD_HOURS[period].reduce((total, hour) => total + (Number(hours[hour]) || 0), 0);
    if (!best || sum > best.sum) best = { page, sum };
  }
  if (!best || best.sum < 3) return null;
  const weekday = now.toLocaleDateString(undefined, { weekday: 'long' });
  const periods = period === 'late_night' ? 'late nights' : `${period}s`;
  return { note: best.page, patternText: `Usually edits '${withoutMd(best.page.name)}' on ${weekday} ${periods}.` };
}

const GREETINGS: Record<string, string> = {
  morning: 'Good morning.',
  afternoon: 'Good afternoon.',
  evening: 'Good evening.',
  late_night: 'Late night in the workspace.',
};

export function fallbackBriefing(
  period: string,
  recentPages: readonly string[],
  favorites: readonly string[],
  patternPage: string | null,
): { greeting: string; suggestionText: string; suggestedPages: string[] } {
  const greeting = GREETINGS[period] ?? 'Welcome back.';
  const p = patternPage ? withoutMd(patternPage) : null;
  const [r1, r2] = recentPages.map(withoutMd);
  const say = (suggestionText: string, ...pages: string[]) => ({ greeting, suggestionText, suggestedPages: pages });
  if (p && r1 && p !== r1) return say(`You usually jump into ${p} around this time, or you can pick up where you left off in ${r1}.`, p, r1);
  if (r1 && r2) return say(`You can jump back into ${r1}, or review ${r2}.`, r1, r2);
  if (r1) return say(`You can pick up where you left off in ${r1}.`, r1);
  if (p) return say(`Your regular note ${p} is ready when you are.`, p);
  if (favorites.length > 0) {
    const f = withoutMd(favorites[0].split('/').pop() ?? '');
    return say(`Your pinned note ${f} is ready whenever you need it.`, f);
  }
  return say('Your workspace is quiet and up to date.');
}

export function briefingPrompt(context: { timeText: string; recent: readonly string[]; pinned: readonly string[]; pattern: string | null }): string {
  const quoted = (items: readonly string[]) => items.map((item) => `"${item}"`).join(', ');
  return [
    "You are Kestry's quiet workspace assistant preparing the Welcome Dashboard briefing.",
    "Your task is to pick 1 or 2 relevant pages to suggest based on the user's context and write a brief ambient sentence nudging them toward what to open next.",
    'The heading on screen already greets and welcomes the user, so do NOT include any greeting or welcome phrase.',
    '',
    'Context:',
    `- Current Time: ${context.timeText}`,
    `- Recent Pages: [${quoted(context.recent)}]`,
    `- Pinned/Favorites: [${quoted(context.pinned)}]`,
    ...(context.pattern ? [`- Streak/Pattern: "${context.pattern}"`] : []),
    '',
    'Constraints:',
    '- Grounded, minimal, calm tone. No exclamation marks, no cheerful assistant cliches, no greetings or welcome phrases.',
    '- Mention only page titles from the provided context.',
    '- Output ONLY valid JSON matching this exact schema:',
    '{',
    '  "suggestion_text": "A brief sentence nudging them toward what to open next.",',
    '  "suggested_pages": ["Exact Page Title 1", "Exact Page Title 2"]',
    '}',
  ].join('\n');
}
