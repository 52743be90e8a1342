import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { flushSync, mount, tick, unmount } from 'svelte';
import type { FakeBridge } from '$lib/client/fake-bridge';
import { fakeWorkspace } from '$lib/workspace/store-fixture';
import { spellchecker } from '$lib/spellcheck/spellchecker';
import SpellCheckGroup from './SpellCheckGroup.svelte';
import { languagesAfterToggle, primaryFirst } from './spellcheck-languages';

let bridge: FakeBridge;
let shown: ReturnType<typeof mount> | null = null;
let stored: string[] = [];

beforeAll(() => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
  ({ bridge } = fakeWorkspace());
  bridge.handle('get_custom_dictionaries', () => []);
  bridge.handle('get_dictionary_words', () => []);
  bridge.handle('add_dictionary_word', ({ word }) => {
    stored = [...stored, String(word)];
    return { customDictionary: stored, success: true };
  });
});
afterEach(() => {
  if (shown) unmount(shown);
  shown = null;
  document.body.innerHTML = '';
});
afterAll(() => vi.restoreAllMocks());

async function open() {
  shown = mount(SpellCheckGroup, { target: document.body });
  flushSync();
  await vi.waitFor(() => expect(document.body.textContent).toContain('Database Dictionaries (0)'));
}

const errorLine = () => document.querySelector('[role="alert"]')?.textContent?.trim();

function choose(file: File) {
  const input = document.querySelector<HTMLInputElement>('input[type="file"]')!;
  Object.defineProperty(input, 'files', { value: [file], configurable: true });
  input.dispatchEvent(new Event('change', { bubbles: true }));
}

describe('the languages of the spell-check settings', () => {
  it.each([
    ['the only active language stays on', ['en-US'], 'en-US', 'en-US', null],
    ['switching off the primary makes the first remaining one primary', ['en-US', 'fr'], 'en-US', 'en-US', { active: ['fr'], primary: 'fr' }],
    ['another language is added at the end', ['fr'], 'fr', 'de', { active: ['fr', 'de'], primary: 'fr' }],
  ])('%s', (_, active, primary, code, after) => {
    expect(languagesAfterToggle(active, primary, code)).toEqual(after);
  });

  it('keeps the primary language first in what is stored', () => {
    expect(primaryFirst(['en-US', 'fr', 'es'], 'fr')).toEqual(['fr', 'en-US', 'es']);
  });
});

describe('the spell-check settings group', () => {
  it('refuses a file over 20 MB before reading it', async () => {
    await open();
    const file = new File(['apple'], 'huge.dic');
    Object.defineProperty(file, 'size', { value: 20 * 1024 * 1024 + 1 });
    const read = vi.spyOn(file, 'text');
    choose(file);
    await tick();
    expect(errorLine()).toBe('Dictionary file is too large (over 20 MB).');
    expect(read).not.toHaveBeenCalled();
  });

  it('stages a word list with its proposed name and samples', async () => {
    await open();
    choose(new File(['3\napple/S\n# c\npear'], 'medical_terms-extra.dic'));
    await vi.waitFor(() => expect(document.body.textContent).toContain('File: medical_terms-extra.dic'));
    expect(document.querySelector<HTMLInputElement>('input[placeholder="e.g. Medical Terminology"]')!.value).toBe('Medical terms extra');
    expect(document.body.textContent).toContain('2 words found');
    expect(document.body.textContent).toContain('Store in Database (2 words)');
  });

  it('adds a custom word once, in lower case, through the word command', async () => {
    await open();
    const field = document.querySelector<HTMLInputElement>('input[placeholder="Add word to custom list..."]')!;
    for (const word of ['Foo', 'foo ']) {
      field.value = word;
      field.dispatchEvent(new Event('input', { bubbles: true }));
      field.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
      await vi.waitFor(() => expect(spellchecker.customWords).toEqual(['foo']));
    }
    expect(bridge.calls.filter((call) => call.name === 'add_dictionary_word')).toHaveLength(1);
    const saved = () => bridge.calls.filter((call) => call.name === 'save_settings').map((call) => (call.args as { settings: object }).settings);
    await vi.waitFor(() => expect(saved().length).toBeGreaterThan(0));
    expect(saved().some((settings) => 'customDictionary' in settings)).toBe(false);
  });
});
