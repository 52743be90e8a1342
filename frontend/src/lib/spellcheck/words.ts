// Word text rules of the checker: what a word is once cleaned, and the edit distance that
// ranks suggestions.

const CURLY_APOSTROPHES = /[\u2018\u2019\u201B]/g;
const DASHES = /[\u2010-\u2014]/g;
const EDGE_MARKS = /^[\p{P}\p{S}]+|[\p{P}\p{S}]+$/gu;

/** The word as the checker sees it: trimmed, apostrophes and dashes made plain, no edge punctuation. */
export function cleanWord(text: string): string {
  return text.trim().replace(CURLY_APOSTROPHES, "'").replace(DASHES, '-').replace(EDGE_MARKS, '');
}

/** The runs of text that may be words: letters, combining marks, apostrophes and hyphens. */
export const WORD_RUN = /[\p{L}\p{M}'\u2019-]+/gu;

/** The number of characters (not UTF-16 units) of a text. */
export const charCount = (text: string) => [...text].length;

/** The plain edit distance (insertions, deletions, substitutions). */
export function levenshtein(a: string, b: string): number {
  const x = [...a];
  const y = [...b];
  let previous = Array.from({ length: y.length + 1 }, (_, j) => j);
  for (let i = 1; i <= x.length; i += 1) {
    const current = [i];
    for (let j = 1; j <= y.length; j += 1) {
      current[j] = Math.min(previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (x[i - 1] === y[j - 1] ? 0 : 1));
    }
    previous = current;
  }
  return previous[y.length];
}

/** The suggestion in the word's own capitals: all capitals, or a capital first letter. */
export function inCaseOf(word: string, suggestion: string): string {
  if (/\p{Lu}/u.test(word) && word === word.toUpperCase() && charCount(word) > 1) return suggestion.toUpperCase();
  if (/^\p{Lu}\p{Ll}+$/u.test(word)) return suggestion.charAt(0).toUpperCase() + suggestion.slice(1);
  return suggestion;
}
