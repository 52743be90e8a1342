// One language's checker over its Hunspell files. The user's words are added to it for its
// suggestions; removing one takes out only what was added, never a word of the dictionary.
import nspell, { type NSpell } from 'nspell';
import type { DictionaryFiles } from './dictionary-files';
import { readForms, type CheckerForms } from './prepared-forms.js';

export interface Checker {
  correct(word: string): boolean;
  suggest(word: string): string[];
  add(word: string): void;
  remove(word: string): void;
}

function checkerOver(spell: NSpell): Checker {
  const added = new Set<string>();
  return {
    correct: (word) => spell.correct(word),
    suggest: (word) => spell.suggest(word),
    add(word) {
      if (added.has(word) || spell.correct(word)) return;
      spell.add(word);
      added.add(word);
    },
    remove(word) {
      if (!added.delete(word)) return;
      spell.remove(word);
    },
  };
}

export const hunspellChecker = (aff: string, dic: string): Checker => checkerOver(nspell(aff, dic));

/** The checker of an affix file and the word forms the build wrote for it. */
export function preparedChecker(aff: string, forms: string): Checker {
  const spell = nspell(aff);
  readForms(spell as unknown as CheckerForms, forms);
  return checkerOver(spell);
}

export const checkerOf = (files: DictionaryFiles): Checker =>
  'forms' in files ? preparedChecker(files.aff, files.forms) : hunspellChecker(files.aff, files.dic);
