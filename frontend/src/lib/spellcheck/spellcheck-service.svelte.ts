// The spell checker of the page editor: Hunspell dictionaries of the active languages plus the
// user's own words. The configuration's custom words belong to the native word commands: this
// service sends a word to them and adopts the list they answer, never writing the list itself.
import type { Checker } from './checker';
import type { DictionaryFiles } from './dictionary-files';
import { DEFAULT_LANGUAGE } from './languages';
import { charCount, cleanWord, inCaseOf, levenshtein, suggestionRank } from './words';

export interface SpellcheckApi {
  getSettings(): Promise<{
    spellCheckEnabled?: boolean;
    spellCheckLanguage?: string | null;
    spellCheckLanguages?: string[] | null;
    customDictionary?: string[] | null;
  }>;
  saveSettings(settings: Record<string, unknown>): Promise<void>;
  getDictionaryWords(dictionaryId?: string | null): Promise<string[]>;
  /** the stored custom words after the change, or null when it failed */
  addDictionaryWord(word: string): Promise<string[] | null>;
  removeDictionaryWord(word: string): Promise<string[] | null>;
}

export interface SpellcheckDeps {
  api: SpellcheckApi;
  loadDictionary(code: string): Promise<DictionaryFiles>;
  createChecker(files: DictionaryFiles): Checker;
}

const HYPHEN_COMBINATIONS = 5;
const PART_SUGGESTIONS = 3;

const unique = (codes: string[]) => [...new Set(codes.filter((code) => typeof code === 'string' && code))];
const hasDigit = (word: string) => /\p{Nd}/u.test(word);

export class SpellcheckService {
  enabled = $state(true);
  activeLanguageCodes = $state<string[]>([DEFAULT_LANGUAGE]);
  customWords = $state<string[]>([]);
  databaseWords = $state<string[]>([]);
  isReady = $state(false);

  private checkers = new Map<string, Checker>();
  private customWordSet = new Set<string>();
  private initPromise: Promise<void> | null = null;
  private changeListeners = new Set<() => void>();

  constructor(private readonly deps: SpellcheckDeps) {}

  init(): Promise<void> {
    this.initPromise ??= this.load();
    return this.initPromise;
  }

  onChange(listener: () => void): () => void {
    this.changeListeners.add(listener);
    return () => this.changeListeners.delete(listener);
  }

  notifyChange(): void {
    for (const listener of this.changeListeners) {
      try {
        listener();
      } catch (error) {
        console.error('Error in spellchecker listener:', error);
      }
    }
  }

  setEnabled(flag: boolean): void {
    this.enabled = flag;
    this.notifyChange();
    void this.deps.api.saveSettings({ spellCheckEnabled: flag });
  }

  async setActiveLanguages(codes: string[]): Promise<void> {
    const list = unique(codes);
    if (list.length === 0) return;
    this.activeLanguageCodes = list;
    await this.loadDictionaries(list);
    this.notifyChange();
    void this.deps.api.saveSettings({ spellCheckLanguage: list[0], spellCheckLanguages: list });
  }

  toggleLanguage(code: string): Promise<void> {
    const active = this.activeLanguageCodes;
    if (!active.includes(code)) return this.setActiveLanguages([...active, code]);
    if (active.length <= 1) return Promise.resolve();
    return this.setActiveLanguages(active.filter((c) => c !== code));
  }

  cleanWord(text: string): string {
    return cleanWord(text);
  }

  levenshtein(a: string, b: string): number {
    return levenshtein(a, b);
  }

  isCorrect(word: string): boolean {
    if (!this.enabled) return true;
    return this.verdict(word);
  }

  getSuggestions(word: string, limit = 5): string[] {
    if (!this.enabled) return [];
    const cleaned = cleanWord(word);
    if (!cleaned) return [];
    const found = new Set<string>();
    for (const suggestion of this.checkerSuggestions(cleaned)) found.add(suggestion);
    if (cleaned.includes('-')) for (const joined of this.hyphenSuggestions(cleaned)) found.add(joined);
    const lower = cleaned.toLowerCase();
    for (const own of this.customWordSet) {
      if (Math.abs(charCount(own) - charCount(cleaned)) <= 2 && levenshtein(own.toLowerCase(), lower) <= 2) found.add(own);
    }
    found.delete(cleaned);
    const ranked = [...found]
      .map((text, index) => ({ text, index, distance: suggestionRank(cleaned, text) }))
      .sort((a, b) => a.distance - b.distance || a.index - b.index)
      .map(({ text }) => text);
    return unique(ranked.slice(0, limit).map((text) => inCaseOf(cleaned, text)));
  }

  async addToDictionary(word: string): Promise<void> {
    const cleaned = cleanWord(word);
    if (!cleaned) return;
    const known = this.customWords.some((w) => w.toLowerCase() === cleaned.toLowerCase());
    if (!known) this.customWords = [...this.customWords, cleaned];
    this.rebuildWordSet();
    this.notifyChange();
    const stored = await this.deps.api.addDictionaryWord(cleaned);
    if (stored === null) console.error('Failed to save word to custom dictionary:', cleaned);
    else this.adopt(stored);
  }

  async removeWordFromDictionary(word: string): Promise<void> {
    const cleaned = cleanWord(word);
    if (!cleaned) return;
    this.customWords = this.customWords.filter((w) => w.toLowerCase() !== cleaned.toLowerCase());
    this.rebuildWordSet();
    this.notifyChange();
    const stored = await this.deps.api.removeDictionaryWord(cleaned);
    if (stored === null) console.error('Failed to remove word from custom dictionary:', cleaned);
    else this.adopt(stored);
  }

  async refreshDatabaseWords(): Promise<void> {
    try {
      this.databaseWords = await this.deps.api.getDictionaryWords(null);
      this.rebuildWordSet();
      this.notifyChange();
    } catch (error) {
      console.error('Failed to refresh database words:', error);
    }
  }

  private async load(): Promise<void> {
    try {
      const settings = await this.deps.api.getSettings();
      if (typeof settings.spellCheckEnabled === 'boolean') this.enabled = settings.spellCheckEnabled;
      const listed = Array.isArray(settings.spellCheckLanguages) ? unique(settings.spellCheckLanguages) : [];
      const single = typeof settings.spellCheckLanguage === 'string' && settings.spellCheckLanguage ? [settings.spellCheckLanguage] : [];
      this.activeLanguageCodes = listed.length > 0 ? listed : single.length > 0 ? single : [DEFAULT_LANGUAGE];
      if (Array.isArray(settings.customDictionary)) this.customWords = settings.customDictionary.filter((w) => typeof w === 'string');
      try {
        this.databaseWords = await this.deps.api.getDictionaryWords(null);
      } catch (error) {
        console.error('Could not load database dictionary words:', error);
        this.databaseWords = [];
      }
      this.rebuildWordSet();
      await this.loadDictionaries(this.activeLanguageCodes);
    } catch (error) {
      console.error('Failed to initialize spellchecker:', error);
      this.rebuildWordSet();
      await this.loadDictionaries([DEFAULT_LANGUAGE]);
    }
    this.isReady = true;
    this.notifyChange();
  }

  private async loadDictionaries(codes: string[]): Promise<void> {
    const missing = codes.filter((code) => !this.checkers.has(code));
    await Promise.all(
      missing.map(async (code) => {
        try {
          const checker = this.deps.createChecker(await this.deps.loadDictionary(code));
          for (const word of this.customWordSet) checker.add(word);
          this.checkers.set(code, checker);
        } catch (error) {
          console.error(`Failed to load dictionary for ${code}:`, error);
        }
      }),
    );
  }

  /** The stored list the word commands answered, and the checkers made to follow it. */
  private adopt(stored: string[]): void {
    const list = stored.filter((w) => typeof w === 'string');
    const same = list.length === this.customWords.length && list.every((w, i) => w === this.customWords[i]);
    if (same) return;
    this.customWords = list;
    this.rebuildWordSet();
    this.notifyChange();
  }

  /** Every custom and database word, trimmed and in lower case; the loaded checkers follow it. */
  private rebuildWordSet(): void {
    const next = new Set<string>();
    for (const word of [...this.customWords, ...this.databaseWords]) {
      const trimmed = word.trim();
      if (!trimmed) continue;
      next.add(trimmed);
      next.add(trimmed.toLowerCase());
    }
    const previous = this.customWordSet;
    this.customWordSet = next;
    for (const checker of this.checkers.values()) {
      for (const word of previous) if (!next.has(word)) checker.remove(word);
      for (const word of next) if (!previous.has(word)) checker.add(word);
    }
  }

  private activeCheckers(): Checker[] {
    return this.activeLanguageCodes.flatMap((code) => this.checkers.get(code) ?? []);
  }

  private verdict(word: string): boolean {
    const cleaned = cleanWord(word);
    if (charCount(cleaned) <= 1 || hasDigit(cleaned)) return true;
    if (this.customWordSet.has(cleaned.toLowerCase()) || this.customWordSet.has(cleaned)) return true;
    const checkers = this.activeCheckers();
    // with no dictionary to ask there is nothing to call wrong
    if (checkers.length === 0) return true;
    const lower = cleaned.toLowerCase();
    if (checkers.some((checker) => checker.correct(cleaned) || checker.correct(lower))) return true;
    if (!cleaned.includes('-')) return false;
    const parts = cleaned.split('-').map(cleanWord).filter(Boolean);
    return parts.length > 1 && parts.every((part) => this.verdict(part));
  }

  private checkerSuggestions(word: string): string[] {
    return this.activeCheckers().flatMap((checker) => {
      try {
        return checker.suggest(word);
      } catch {
        return [];
      }
    });
  }

  private hyphenSuggestions(word: string): string[] {
    const parts = word.split('-').map(cleanWord).filter(Boolean);
    if (parts.length < 2) return [];
    const options = parts.map((part) => {
      if (this.verdict(part)) return [part];
      const own = this.checkerSuggestions(part).slice(0, PART_SUGGESTIONS);
      return own.length > 0 ? own : [part];
    });
    let combinations: string[][] = [[]];
    // the first few combinations in order are all that is kept, so longer lists are never built
    for (const choices of options) {
      combinations = combinations.flatMap((head) => choices.map((choice) => [...head, choice])).slice(0, HYPHEN_COMBINATIONS + 1);
    }
    return combinations
      .map((joined) => joined.join('-'))
      .filter((joined) => joined !== word)
      .slice(0, HYPHEN_COMBINATIONS);
  }
}
