// A checker's word forms, written out by the build. The checker expands every listed word by
// its affix rules when it is made from the word list, and for English that takes most of the
// dictionary's load; a checker made from the affix file alone and filled with these forms
// answers the same and is ready in a fraction of the time. Plain JavaScript: the build's
// packer writes what the front end reads.

const SEPARATOR = '\u0001';

/**
 * What of the checker the forms hold: each form with the rule codes of its listed word (none
 * for a form the rules made), and the words of each compound rule code.
 * @typedef {{ data: Record<string, string[]>, compoundRuleCodes: Record<string, string[]>, dictionary(words: string): unknown }} CheckerForms
 */

/** @param {string} text */
const writable = (text) => text !== '' && !text.includes('\n') && !text.includes(SEPARATOR);

/**
 * The forms as text: the compound rule codes as JSON on the first line, then a form a line,
 * its codes after it. Null when a form or code holds a character the text cannot carry.
 * @param {CheckerForms} checker
 * @returns {string | null}
 */
export function writeForms(checker) {
  const lines = [JSON.stringify(checker.compoundRuleCodes)];
  for (const [form, codes] of Object.entries(checker.data)) {
    if (!writable(form) || !codes.every(writable)) return null;
    lines.push(codes.length > 0 ? [form, ...codes].join(SEPARATOR) : form);
  }
  return lines.join('\n');
}

/**
 * Fills a checker made from its affix file alone with written forms.
 * @param {CheckerForms} checker
 * @param {string} text
 */
export function readForms(checker, text) {
  const lines = text.split('\n');
  Object.assign(checker.compoundRuleCodes, JSON.parse(lines[0]));
  const { data } = checker;
  for (let i = 1; i < lines.length; i += 1) {
    const line = lines[i];
    const cut = line.indexOf(SEPARATOR);
    if (cut < 0) data[line] = [];
    else data[line.slice(0, cut)] = line.slice(cut + 1).split(SEPARATOR);
  }
  // an empty word list turns the compound rules into expressions over those words, as loading one does
  checker.dictionary('');
}
