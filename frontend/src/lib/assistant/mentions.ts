// @-mentions in an Oskel prompt: the pages a prompt names, the picker's query at the caret and
// its rows. Page names are matched as text, never turned into patterns, so names such as
// "C++ (draft)" work like any other.
import { withoutMd } from '$lib/tree/tree-rules';

export interface MentionCandidate {
  name: string;
  path: string;
  type: 'tracker' | 'note';
}

/** One candidate per distinct page name among the cached documents; the first path seen wins. */
export function mentionCandidates(paths: Iterable<string>): MentionCandidate[] {
  const seen = new Map<string, MentionCandidate>();
  for (const path of paths) {
    const name = withoutMd(path.split('/').pop() ?? '');
    if (!name || seen.has(name)) continue;
    seen.set(name, { name, path, type: name.toLowerCase().includes('tracker') ? 'tracker' : 'note' });
  }
  return [...seen.values()];
}

const QUOTED = /@["'[]([^"'\]]*)["'\]]/g;
const BARE = /@([a-zA-Z0-9_\-./]+)/g;
const ENDS_MENTION = /[\s.,!?;:)\]'"]/;

const same = (a: string, b: string) => a.toLowerCase() === b.toLowerCase();
const matches = (c: MentionCandidate, text: string) => same(c.name, text) || same(c.path, text);

/** Whether `name` follows an "@" (and optional white space) somewhere in the lower-cased prompt and ends there. */
function mentionedAfterAt(lowerPrompt: string, lowerName: string): boolean {
  for (let at = lowerPrompt.indexOf('@'); at !== -1; at = lowerPrompt.indexOf('@', at + 1)) {
    let start = at + 1;
    while (start < lowerPrompt.length && /\s/.test(lowerPrompt[start])) start += 1;
    if (!lowerPrompt.startsWith(lowerName, start)) continue;
    const next = lowerPrompt[start + lowerName.length];
    if (next === undefined || ENDS_MENTION.test(next)) return true;
  }
  return false;
}

/** The names a prompt mentions, each once: quoted forms, then names after "@", then bare tokens. */
export function mentionsInPrompt(prompt: string, candidates: readonly MentionCandidate[]): string[] {
  const byLength = [...candidates].sort((a, b) => b.name.length - a.name.length);
  const found: string[] = [];
  const add = (name: string) => {
    if (!found.includes(name)) found.push(name);
  };
  for (const match of prompt.matchAll(QUOTED)) {
    const inner = match[1].trim();
    const hit = byLength.find((c) => matches(c, inner));
    if (hit) add(hit.name);
  }
  const lower = prompt.toLowerCase();
  for (const candidate of byLength) if (mentionedAfterAt(lower, candidate.name.toLowerCase())) add(candidate.name);
  for (const match of prompt.matchAll(BARE)) {
    const hit = byLength.find((c) => matches(c, match[1]));
    if (hit) add(hit.name);
  }
  return found;
}

export interface MentionQuery {
  query: string;
  anchor: number;
}

const AT_CARET = /(?:^|\s)@([a-zA-Z0-9_\-./\s]*)$/;

/** The picker's query when the text before the caret ends in an "@" mention being typed, else null. */
export function mentionQueryAt(beforeCaret: string): MentionQuery | null {
  const match = AT_CARET.exec(beforeCaret);
  if (!match) return null;
  return { query: match[1].trim(), anchor: beforeCaret.length - match[1].length - 1 };
}

export const PICKER_ROWS = 7;

export function pickerRows(candidates: readonly MentionCandidate[], query: string): MentionCandidate[] {
  const lower = query.toLowerCase();
  const rows = lower ? candidates.filter((c) => c.name.toLowerCase().includes(lower) || c.path.toLowerCase().includes(lower)) : candidates;
  return rows.slice(0, PICKER_ROWS);
}

/** The input after picking `name` for the mention from `anchor` to the caret, and the caret after it. */
export function insertMention(input: string, anchor: number, caret: number, name: string): { text: string; caret: number } {
  const inserted = `@${name} `;
  return { text: input.slice(0, anchor) + inserted + input.slice(caret), caret: anchor + inserted.length };
}
