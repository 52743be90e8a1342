// The spell-check languages the settings offer, in display order. Only some have a dictionary
// packed with the program; the others stay selectable and check with the remaining languages.
import packed from './packed-dictionaries.json';

export const SPELL_LANGUAGES = [
  { code: 'en-US', name: 'English (US)' },
  { code: 'en-GB', name: 'English (UK)' },
  { code: 'es', name: 'Spanish' },
  { code: 'fr', name: 'French' },
  { code: 'de', name: 'German' },
  { code: 'mi', name: 'Te Reo Māori' },
] as const;

export const DEFAULT_LANGUAGE = 'en-US';

/** Whether the build carries a dictionary for the language. */
export function hasPackedDictionary(code: string): boolean {
  return Object.hasOwn(packed, code);
}
