// A checker's word forms, written out by the build. The checker expands every listed word by
// its affix rules when it is made from the word list, and for English that takes most of the
// dictionary's load. A checker made from the affix file alone answers the same from these
// forms, and looks each word up in their sorted lines instead of filling a table of 120,000
// entries first. Plain JavaScript: the build's packer writes what the front end reads.

const SEPARATOR = '\u0001';

/**
 * What of the checker the forms stand for: each form with the rule codes of its listed word
 * (none for a form the rules made), and the words of each compound rule code.
 * @typedef {{ data: Record<string, string[]>, compoundRuleCodes: Record<string, string[]>, dictionary(words: string): unknown }} CheckerForms
 */

/** @param {string} text */
const writable = (text) => text !== '' && !text.includes('\n') && !text.includes(SEPARATOR);

/**
 * The forms as text: a JSON line with the compound rule codes and the number of forms, the
 * forms a line each in code unit order, then each form's codes on a line of its own in the
 * same order (empty for none). Null when a form or code holds a character the text cannot carry.
 * @param {CheckerForms} checker
 * @returns {string | null}
 */
export function writeForms(checker) {
  const forms = Object.keys(checker.data).sort();
  if (!forms.every(writable) || !forms.every((form) => checker.data[form].every(writable))) return null;
  const codes = forms.map((form) => checker.data[form].join(SEPARATOR));
  return [JSON.stringify({ compoundRuleCodes: checker.compoundRuleCodes, forms: forms.length }), ...forms, ...codes].join('\n');
}

/**
 * The checker's table of forms over the written lines: a word is found by halving the sorted
 * forms, once; what the checker writes later (the user's words) is kept with what was found.
 * @param {string[]} lines
 * @param {number} count
 * @returns {Record<string, string[]>}
 */
function formsTable(lines, count) {
  /** @type {Map<string, string[] | undefined>} */
  const known = new Map();
  /** @param {string} word */
  const search = (word) => {
    let low = 1;
    let high = count;
    while (low <= high) {
      const middle = (low + high) >>> 1;
      const form = lines[middle];
      if (form === word) {
        const codes = lines[middle + count];
        return codes ? codes.split(SEPARATOR) : [];
      }
      if (form < word) low = middle + 1;
      else high = middle - 1;
    }
    return undefined;
  };
  /** @param {string} word */
  const find = (word) => {
    if (known.has(word)) return known.get(word);
    const found = search(word);
    known.set(word, found);
    return found;
  };
  return new Proxy(/** @type {Record<string, string[]>} */ (Object.create(null)), {
    get: (_, key) => (typeof key === 'string' ? find(key) : undefined),
    has: (_, key) => typeof key === 'string' && find(key) !== undefined,
    set: (_, key, value) => {
      known.set(String(key), value);
      return true;
    },
    deleteProperty: (_, key) => {
      known.set(String(key), undefined);
      return true;
    },
  });
}

/**
 * Gives a checker made from its affix file alone the written forms.
 * @param {CheckerForms} checker
 * @param {string} text
 */
export function readForms(checker, text) {
  const lines = text.split('\n');
  const { compoundRuleCodes, forms } = JSON.parse(lines[0]);
  if (lines.length !== 1 + 2 * forms) throw new Error('The word forms are incomplete');
  Object.assign(checker.compoundRuleCodes, compoundRuleCodes);
  checker.data = formsTable(lines, forms);
  // an empty word list turns the compound rules into expressions over those words, as loading one does
  checker.dictionary('');
}
