// Word text rules of the checker: what a word is once cleaned, and the edit distance that
// ranks suggestions.

const CURLY_APOSTROPHES = /[\u2018\u2019\u201B]/g;
const DASHES = /[\u2010-\u2014]/g;
const EDGE_MARKS = /^[\p{P}\p{S}]+|[\p{P}\p{S}]+$/gu;

/** The word as the checker sees it: trimmed, apostrophes and dashes made plain, no edge punctuation. */
export function cleanWord(text: string): string {
  return text.trim().replace(CURLY_APOSTROPHES, "'").replace(DASHES, '-').replace(EDGE_MARKS, '');
}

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

/** The edit distance that counts two neighbouring letters swapped as one edit ("teh", "the"). */
export function typoDistance(a: string, b: string): number {
  const x = [...a];
  const y = [...b];
  const d = Array.from({ length: x.length + 1 }, (_, i) => Array.from({ length: y.length + 1 }, (_, j) => (i === 0 ? j : j === 0 ? i : 0)));
  for (let i = 1; i <= x.length; i += 1) {
    for (let j = 1; j <= y.length; j += 1) {
      const cost = x[i - 1] === y[j - 1] ? 0 : 1;
      d[i][j] = Math.min(d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost);
      if (i > 1 && j > 1 && x[i - 1] === y[j - 2] && x[i - 2] === y[j - 1]) d[i][j] = Math.min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[x.length][y.length];
}

const letters = (text: string) => [...text].sort().join('');

/**
 * How far a suggestion is from what was typed, smaller first: swapped letters count as one
 * edit, and among equals one made of the same letters (a slip of order) comes first. The plain
 * edit distance would rank "the" behind eight other words for "teh", and the menu shows five.
 */
export function suggestionRank(typed: string, suggestion: string): number {
  const a = typed.toLowerCase();
  const b = suggestion.toLowerCase();
  return typoDistance(a, b) * 2 + (letters(a) === letters(b) ? 0 : 1);
}

/** The suggestion in the word's own capitals: all capitals, or a capital first letter. */
export function inCaseOf(word: string, suggestion: string): string {
  if (/\p{Lu}/u.test(word) && word === word.toUpperCase() && charCount(word) > 1) return suggestion.toUpperCase();
  if (/^\p{Lu}\p{Ll}+$/u.test(word)) return suggestion.charAt(0).toUpperCase() + suggestion.slice(1);
  return suggestion;
}
