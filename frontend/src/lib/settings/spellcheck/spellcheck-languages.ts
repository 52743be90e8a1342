// The language choices of the spell-check settings.
import { DEFAULT_LANGUAGE } from '$lib/spellcheck/languages';

/**
 * The active languages and the primary one after a click on a language's card; null when the
 * click is refused (the only active language stays on). The primary falls to the first
 * remaining language when it was switched off.
 */
export function languagesAfterToggle(active: string[], primary: string, code: string): { active: string[]; primary: string } | null {
  if (active.includes(code) && active.length <= 1) return null;
  const next = active.includes(code) ? active.filter((c) => c !== code) : [...active, code];
  return { active: next, primary: next.includes(primary) ? primary : (next[0] ?? DEFAULT_LANGUAGE) };
}

/** The active list with the primary language first: the form the configuration keeps it in. */
export function primaryFirst(active: string[], primary: string): string[] {
  return active.includes(primary) ? [primary, ...active.filter((c) => c !== primary)] : active;
}
