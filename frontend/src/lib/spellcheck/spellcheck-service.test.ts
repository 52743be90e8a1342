import { describe, expect, it, vi } from 'vitest';
import { checkerOf } from './checker';
import { SpellcheckService, type SpellcheckApi } from './spellcheck-service.svelte';
import { cleanWord, levenshtein, suggestionRank } from './words';

const AFF = ['SET UTF-8', "TRY esianrtolcdugmphbyfvkwz'", 'SFX S Y 1', 'SFX S 0 s .', ''].join('\n');
const DIC = ['6', 'the', 'quick', 'brown/S', 'fox', 'well', 'known', ''].join('\n');
const FRENCH_DIC = ['1', 'renard', ''].join('\n');

function service(settings: Record<string, unknown> = {}, overrides: Partial<SpellcheckApi> = {}) {
  const stored: string[] = [];
  const api: SpellcheckApi = {
    getSettings: vi.fn(async () => settings),
    saveSettings: vi.fn(async () => {}),
    getDictionaryWords: vi.fn(async () => ['Kubernetes']),
    addDictionaryWord: vi.fn(async (word: string) => {
      if (!stored.some((w) => w.toLowerCase() === word.toLowerCase())) stored.push(word);
      return [...stored];
    }),
    removeDictionaryWord: vi.fn(async (word: string) => stored.filter((w) => w.toLowerCase() !== word.toLowerCase())),
    ...overrides,
  };
  const files: Record<string, string> = { 'en-US': DIC, fr: FRENCH_DIC };
  const spell = new SpellcheckService({
    api,
    loadDictionary: async (code) => {
      if (!(code in files)) throw new Error(`No dictionary is packed for ${code}`);
      return { aff: AFF, dic: files[code] };
    },
    createChecker: checkerOf,
  });
  return { spell, api };
}

describe('cleaning words', () => {
  it.each([
    ['  “hello,”  ', 'hello'],
    ['don\u2019t', "don't"],
    ['well\u2013known', 'well-known'],
    ['(brown)!', 'brown'],
    ['--', ''],
  ])('%j becomes %j', (text, cleaned) => expect(cleanWord(text)).toBe(cleaned));

  it('measures the plain edit distance, and ranks a swap of letters first', () => {
    expect([levenshtein('teh', 'the'), levenshtein('', 'abc'), levenshtein('kitten', 'sitting')]).toEqual([2, 3, 3]);
    const ranked = ['ten', 'eh', 'tea', 'the'].sort((a, b) => suggestionRank('teh', a) - suggestionRank('teh', b));
    expect(ranked[0]).toBe('the');
  });
});

describe('checking and suggestions on a tiny dictionary', () => {
  it.each([
    ['the', true],
    ['The', true],
    ['THE', true],
    ['browns', true],
    ['teh', false],
    ['well-known', true],
    ['well-knwn', false],
    ['x', true],
    ['abc123', true],
    ['kubernetes', true],
    ['KUBERNETES', true],
    ['—fox—', true],
  ])('%s is correct: %s', async (word, correct) => {
    const { spell } = service();
    await spell.init();
    expect(spell.isCorrect(word)).toBe(correct);
  });

  it.each([
    ['teh', 'the'],
    ['TEH', 'THE'],
    ['Teh', 'The'],
    ['well-knwn', 'well-known'],
    ['Kubernets', 'Kubernetes'],
  ])('suggests for %s: %s first', async (word, first) => {
    const { spell } = service();
    await spell.init();
    const suggestions = spell.getSuggestions(word, 5);
    expect(suggestions[0]).toBe(first);
    expect(suggestions.length).toBeLessThanOrEqual(5);
    expect(suggestions).not.toContain(word);
  });

  it('accepts everything and suggests nothing while switched off', async () => {
    const { spell, api } = service({ spellCheckEnabled: false });
    await spell.init();
    expect([spell.isCorrect('teh'), spell.getSuggestions('teh')]).toEqual([true, []]);
    spell.setEnabled(true);
    expect(spell.isCorrect('teh')).toBe(false);
    expect(api.saveSettings).toHaveBeenCalledWith({ spellCheckEnabled: true });
  });
});

describe('languages', () => {
  it('loads the listed languages, checking with those that load', async () => {
    const { spell } = service({ spellCheckLanguage: 'fr', spellCheckLanguages: ['de', 'fr', 'de'] });
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    await spell.init();
    expect(spell.activeLanguageCodes).toEqual(['de', 'fr']);
    expect(spell.isReady).toBe(true);
    expect([spell.isCorrect('renard'), spell.isCorrect('fox')]).toEqual([true, false]);
    expect(errors).toHaveBeenCalledWith('Failed to load dictionary for de:', expect.any(Error));
    errors.mockRestore();
  });

  it('never switches off the last language, and saves the first as the primary', async () => {
    const { spell, api } = service();
    await spell.init();
    await spell.toggleLanguage('en-US');
    expect(spell.activeLanguageCodes).toEqual(['en-US']);
    await spell.toggleLanguage('fr');
    expect(spell.isCorrect('renard')).toBe(true);
    await spell.toggleLanguage('en-US');
    expect(spell.activeLanguageCodes).toEqual(['fr']);
    expect(spell.isCorrect('fox')).toBe(false);
    expect(api.saveSettings).toHaveBeenLastCalledWith({ spellCheckLanguage: 'fr', spellCheckLanguages: ['fr'] });
  });
});

describe('custom words', () => {
  it('accepts an added word in any case at once and adopts the stored list without writing it', async () => {
    const { spell, api } = service();
    await spell.init();
    const listener = vi.fn(() => spell.isCorrect('Kestry'));
    spell.onChange(listener);
    expect(spell.isCorrect('kestry')).toBe(false);
    const adding = spell.addToDictionary('“Kestry”');
    expect(listener).toHaveReturnedWith(true);
    await adding;
    expect([spell.isCorrect('KESTRY'), spell.isCorrect('kestry')]).toEqual([true, true]);
    expect(spell.customWords).toEqual(['Kestry']);
    expect(api.addDictionaryWord).toHaveBeenCalledWith('Kestry');
    expect(api.saveSettings).not.toHaveBeenCalledWith(expect.objectContaining({ customDictionary: expect.anything() }));
    await spell.addToDictionary('kestry');
    expect(spell.customWords).toEqual(['Kestry']);
  });

  it('keeps the change and logs when the word command fails', async () => {
    const { spell } = service({}, { addDictionaryWord: vi.fn(async () => null) });
    const errors = vi.spyOn(console, 'error').mockImplementation(() => {});
    await spell.init();
    await spell.addToDictionary('Kestry');
    expect(spell.customWords).toEqual(['Kestry']);
    expect(spell.isCorrect('kestry')).toBe(true);
    expect(errors).toHaveBeenCalledWith('Failed to save word to custom dictionary:', 'Kestry');
    errors.mockRestore();
  });

  it('adopts an empty stored list as a list', async () => {
    const { spell } = service({ customDictionary: ['Kestry'] }, { removeDictionaryWord: vi.fn(async () => []) });
    await spell.init();
    expect(spell.isCorrect('kestry')).toBe(true);
    await spell.removeWordFromDictionary('KESTRY');
    expect(spell.customWords).toEqual([]);
    expect(spell.isCorrect('kestry')).toBe(false);
  });

  it('removing a custom word that the dictionary also knows keeps it correct', async () => {
    const { spell } = service();
    await spell.init();
    await spell.addToDictionary('quick');
    await spell.removeWordFromDictionary('quick');
    expect(spell.isCorrect('quick')).toBe(true);
  });

  it('follows the imported words when they are reloaded', async () => {
    const imported = ['Kubernetes'];
    const { spell } = service({}, { getDictionaryWords: vi.fn(async () => [...imported]) });
    await spell.init();
    imported.splice(0, 1, 'Podman');
    await spell.refreshDatabaseWords();
    expect([spell.isCorrect('podman'), spell.isCorrect('kubernetes')]).toEqual([true, false]);
  });
});

describe('the packed en-US dictionary', () => {
  it('puts the word with two letters swapped first', async () => {
    const { readFileSync } = await import('node:fs');
    const folder = `${process.cwd()}/node_modules/dictionary-en`;
    const spell = new SpellcheckService({
      api: { ...service().api, getDictionaryWords: async () => [] },
      loadDictionary: async () => ({ aff: readFileSync(`${folder}/index.aff`, 'utf8'), dic: readFileSync(`${folder}/index.dic`, 'utf8') }),
      createChecker: checkerOf,
    });
    await spell.init();
    expect(['teh', 'wrold', 'Recieve'].map((word) => spell.getSuggestions(word, 5)[0])).toEqual(['the', 'world', 'Receive']);
  });
});
