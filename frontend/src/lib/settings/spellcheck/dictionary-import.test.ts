import { describe, expect, it } from 'vitest';
import { dictionaryNameOf, extractWords, NO_WORDS_MESSAGE } from './dictionary-import';

describe('words of an imported file', () => {
  it.each([
    ['a Hunspell list: count line, flags and comments', 'a.dic', '3\napple/S\n# note\n\n// note\npear\napple', 'Hunspell Dictionary (.dic)', ['apple', 'pear']],
    ['a CSV list with a header and a quoted first field', 'a.csv', 'Word,Meaning\n"ketone",chemistry\n# c\nester , x', 'CSV Word List', ['ketone', 'ester']],
    ['a TSV list whose first line is a word', 'a.TSV', "term\tx\n'alkane'\ty", 'TSV Word List', ['alkane']],
    ['a CSV list without a header', 'a.csv', 'alpha,1\nbeta', 'CSV Word List', ['alpha', 'beta']],
    ['a JSON object of words', 'a.json', '{"words": [" a ", "b", ""]}', 'JSON Word List (.json)', ['a', 'b']],
    ['a JSON array of texts and objects', 'a.json', '["x", {"word": "  "}, {"word": "y"}, 3]', 'JSON Word List (.json)', ['x', 'y']],
    ['a JSON object of its dictionary', 'a.json', '{"dictionary": ["d"]}', 'JSON Word List (.json)', ['d']],
    ['a JSON object of entries', 'a.json', '{"kinase": 1, "ligase": 2}', 'JSON Word List (.json)', ['kinase', 'ligase']],
    ['a plain list split at blanks and commas, edges stripped', 'list.wordlist', '# c\n(café), naïve  «über»\n// x\nfoo_bar!', 'Word List (.txt)', ['café', 'naïve', 'über', 'foo_bar']],
    ['words longer than 128 characters are dropped', 'a.txt', `${'a'.repeat(129)} ${'b'.repeat(128)}`, 'Word List (.txt)', ['b'.repeat(128)]],
  ])('%s', (_, fileName, text, label, words) => {
    expect(extractWords(fileName, text)).toEqual({ label, words });
  });

  it.each([
    ['broken JSON', 'a.json', '{words', 'Invalid JSON dictionary format.'],
    ['no words at all', 'a.dic', '12\n# only a comment', NO_WORDS_MESSAGE],
  ])('refuses %s', (_, fileName, text, message) => {
    expect(() => extractWords(fileName, text)).toThrow(message);
  });
});

describe('the proposed dictionary name', () => {
  it.each([
    ['medical_terms-extra.txt', 'Medical terms extra'],
    ['legal.DIC', 'Legal'],
    ['notes.md', 'Notes.md'],
    ['__.json', 'Custom Dictionary'],
  ])('%s gives %s', (fileName, name) => expect(dictionaryNameOf(fileName)).toBe(name));
});
