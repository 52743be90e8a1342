// One language's checker over its Hunspell files. The user's words are added to it for its
// suggestions; removing one takes out only what was added, never a word of the dictionary.
import nspell from 'nspell';

export interface Checker {
  correct(word: string): boolean;
  suggest(word: string): string[];
  add(word: string): void;
  remove(word: string): void;
}

export function hunspellChecker(aff: string, dic: string): Checker {
  const spell = nspell(aff, dic);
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
