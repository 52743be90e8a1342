// How the omnisearch matches a query against a title: exact, prefix, word start, substring,
// acronym, then a fuzzy walk; each with a score and the ranges of the title to highlight.
// Also the lenses, the sigils that choose them, and the breadcrumb of a path.

export type LensId = 'global' | 'actionables' | 'taxonomy' | 'headings' | 'documents' | 'in_page' | 'commands';

export interface Lens {
  id: LensId;
  sigil: string;
  label: string;
  placeholder: string;
  description: string;
}

export const searchLenses: readonly Lens[] = [
  { id: 'global', sigil: '', label: 'Global', placeholder: 'Search notes, tasks, events, headings...', description: 'Search all entities across the workspace' },
  { id: 'actionables', sigil: '@', label: 'Tasks & Events', placeholder: 'Search tasks and calendar events...', description: 'Scoped strictly to actionable items (Tasks and Events)' },
  { id: 'taxonomy', sigil: '#', label: 'Tags', placeholder: 'Search workspace tags...', description: 'Scoped strictly to workspace tags' },
  { id: 'headings', sigil: '&', label: 'Headings', placeholder: 'Search document headings...', description: 'Scoped strictly to document headings' },
  { id: 'documents', sigil: '[[', label: 'Pages', placeholder: 'Search page titles and paths...', description: 'Scoped strictly to page titles and paths' },
  { id: 'in_page', sigil: '/', label: 'In Active Page', placeholder: 'Search headings and content of the active document...', description: 'Scoped strictly to the currently open document' },
  { id: 'commands', sigil: '!', label: 'Commands', placeholder: 'Run application commands and actions...', description: 'Application commands, actions, and settings (! or >)' },
];

export const lensOf = (id: unknown): Lens => searchLenses.find((l) => l.id === id) ?? searchLenses[0];

/** The query without the sigils of its lens (a "#" is taken off first, whatever the lens). */
export function stripSigils(text: string, lens: LensId): string {
  const t = text.trim();
  const rule: Array<[boolean, RegExp]> = [
    [lens === 'taxonomy' || t.startsWith('#'), /^#+/],
    [lens === 'headings' || t.startsWith('&'), /^&+/],
    [lens === 'actionables' || t.startsWith('@'), /^@+/],
    [lens === 'documents' || t.startsWith('[['), /^\[{2,}/],
    [lens === 'in_page' || t.startsWith('/'), /^\/+/],
    [lens === 'commands' || t.startsWith('>') || t.startsWith('!'), /^[>!]+/],
  ];
  const found = rule.find(([applies]) => applies);
  return found ? t.replace(found[1], '').trimStart() : t;
}

/** In the global lens, a leading sigil switches lens: the new lens and the rest of the text. */
export function sigilSwitch(text: string): { lens: LensId; rest: string } | null {
  if (text.startsWith('[[')) return { lens: 'documents', rest: text.slice(2).trimStart() };
  const one: Record<string, LensId> = { '@': 'actionables', '#': 'taxonomy', '&': 'headings', '/': 'in_page', '>': 'commands', '!': 'commands' };
  const lens = one[text[0]];
  return lens ? { lens, rest: text.slice(1) } : null;
}

export type Range = [number, number];
export interface Match {
  score: number;
  ranges: Range[];
}

const SEPARATOR = /[\s/_.\-]/;
const atWordStart = (t: string, i: number) => i === 0 || SEPARATOR.test(t[i - 1]);

export function matchText(query: string, text: string): Match | null {
  const q = query.toLowerCase();
  const t = text.toLowerCase();
  if (!q) return { score: 1, ranges: [] };
  if (t === q) return { score: 1000, ranges: [[0, text.length]] };
  const shortness = 100 - Math.min(100, text.length);
  if (t.startsWith(q)) return { score: 850 + shortness, ranges: [[0, q.length]] };
  for (let i = t.indexOf(q); i !== -1; i = t.indexOf(q, i + 1)) {
    if (atWordStart(t, i)) return { score: 750 + shortness, ranges: [[i, i + q.length]] };
  }
  const at = t.indexOf(q);
  if (at !== -1) return { score: 650 - at, ranges: [[at, at + q.length]] };

  const words = [...t.matchAll(/[^\s/_.\-]+/g)].map((m) => m.index);
  if (q.length >= 2 && words.length >= q.length) {
    const i = words.map((w) => t[w]).join('').indexOf(q);
    if (i !== -1) return { score: 600 - 10 * i, ranges: words.slice(i, i + q.length).map((w) => [w, w + 1]) };
  }
  if (q.length <= 2) return null;

  let score = 0;
  let run = 0;
  let previous = -1;
  let largestGap = 0;
  const ranges: Range[] = [];
  for (const ch of q) {
    const index = t.indexOf(ch, previous + 1);
    if (index === -1) return null;
    if (previous !== -1) {
      const gap = index - previous - 1;
      if (gap > 8) return null;
      largestGap = Math.max(largestGap, gap);
    }
    if (index === previous + 1) {
      run += 1;
      score += 25 * run;
    } else {
      run = 0;
      score += atWordStart(t, index) ? 30 : 5;
    }
    ranges.push([index, index + 1]);
    previous = index;
  }
  if (largestGap > 6) return null;
  return { score: Math.max(1, score - 10 * largestGap), ranges };
}

/** Ranges sorted by start, overlapping or touching ones joined. */
export function mergeRanges(ranges: readonly Range[]): Range[] {
  const merged: Range[] = [];
  for (const [start, end] of [...ranges].sort((a, b) => a[0] - b[0])) {
    const last = merged.at(-1);
    if (last && start <= last[1]) last[1] = Math.max(last[1], end);
    else merged.push([start, end]);
  }
  return merged;
}

export function pathBreadcrumb(path: string | null | undefined): string {
  const parts = (path ?? '').replace(/\.md$/i, '').split('/').filter(Boolean);
  return parts.length ? parts.join(' -> ') : 'Workspace Root';
}
