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
 * The forms as text: the compound rule codes as JSON on the first line, then a form a line
 * with its codes after it, in code unit order. The separator sorts before every character a
 * form holds, so the lines are in the order of their forms. Null when a form or code holds a
 * character the text cannot carry.
 * @param {CheckerForms} checker
 * @returns {string | null}
 */
export function writeForms(checker) {
  const lines = [];
  for (const [form, codes] of Object.entries(checker.data)) {
    if (!writable(form) || !codes.every(writable)) return null;
    lines.push(codes.length > 0 ? [form, ...codes].join(SEPARATOR) : form);
  }
  return [JSON.stringify(checker.compoundRuleCodes), ...lines.sort()].join('\n');
}

/** @param {string} line */
const formOf = (line) => {
  const cut = line.indexOf(SEPARATOR);
  return cut < 0 ? line : line.slice(0, cut);
};

/**
 * The checker's table of forms over the sorted lines: a word is found by halving, and what
 * the checker writes later (the user's words) is kept beside the lines.
 * @param {string[]} lines
 * @returns {Record<string, string[]>}
 */
function formsTable(lines) {
  /** @type {Map<string, string[] | undefined>} */
  const written = new Map();
  /** @type {Map<number, string[]>} */
  const codesAt = new Map();
  /** @param {string} word */
  const find = (word) => {
    if (written.has(word)) return written.get(word);
    let low = 1;
    let high = lines.length - 1;
    while (low <= high) {
      const middle = (low + high) >>> 1;
      const form = formOf(lines[middle]);
      if (form === word) {
        let codes = codesAt.get(middle);
        if (!codes) codesAt.set(middle, (codes = lines[middle].split(SEPARATOR).slice(1)));
        return codes;
      }
      if (form < word) low = middle + 1;
      else high = middle - 1;
    }
    return undefined;
  };
  return new Proxy(/** @type {Record<string, string[]>} */ (Object.create(null)), {
    get: (_, key) => (typeof key === 'string' ? find(key) : undefined),
    has: (_, key) => typeof key === 'string' && find(key) !== undefined,
    set: (_, key, value) => {
      written.set(String(key), value);
      return true;
    },
    deleteProperty: (_, key) => {
      written.set(String(key), undefined);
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
  Object.assign(checker.compoundRuleCodes, JSON.parse(lines[0]));
  checker.data = formsTable(lines);
  // an empty word list turns the compound rules into expressions over those words, as loading one does
  checker.dictionary('');
}
