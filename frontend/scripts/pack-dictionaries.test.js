import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createRequire } from 'node:module';
import { gunzipSync } from 'node:zlib';
import { afterEach, describe, expect, it } from 'vitest';
import { readForms } from '../src/lib/spellcheck/prepared-forms.js';
import { FORMS_FILE, NODE_MODULES, packDictionaries, packedDictionaries, preparedDictionaries } from './pack-dictionaries-lib.js';

const modules = NODE_MODULES;
// licences that let a dictionary ship inside a program that is not under the same licence
const SHIPPABLE = /\b(MIT|BSD|MPL-1\.1|MPL-2\.0)\b/;

describe('packed dictionaries', () => {
  let dir;
  afterEach(() => rmSync(dir, { recursive: true, force: true }));

  it('copies each language with its licence text beside it, and no German one', () => {
    dir = mkdtempSync(join(tmpdir(), 'kestry-dictionaries-'));
    packDictionaries(dir, modules);
    const folder = join(dir, 'dictionaries');
    expect(readdirSync(folder).sort()).toEqual(['en-GB', 'en-US', 'es', 'fr']);
    for (const [code, pkg] of Object.entries(packedDictionaries())) {
      const forms = preparedDictionaries().includes(code) ? [FORMS_FILE] : [];
      expect(readdirSync(join(folder, code)).sort()).toEqual(['LICENSE.txt', 'index.aff', 'index.dic', ...forms].sort());
      expect(readFileSync(join(folder, code, 'LICENSE.txt'), 'utf8')).toBe(readFileSync(join(modules, pkg, 'license'), 'utf8'));
      const { license } = JSON.parse(readFileSync(join(modules, pkg, 'package.json'), 'utf8'));
      expect(license, pkg).toMatch(SHIPPABLE);
    }
    expect(existsSync(join(folder, 'de'))).toBe(false);
  });
});

describe('prepared word forms', () => {
  const nspell = createRequire(import.meta.url)('nspell');
  let dir;
  afterEach(() => rmSync(dir, { recursive: true, force: true }));

  it('make the checker the word list makes', () => {
    dir = mkdtempSync(join(tmpdir(), 'kestry-forms-'));
    packDictionaries(dir, modules);
    for (const code of preparedDictionaries()) {
      const read = (name) => readFileSync(join(dir, 'dictionaries', code, name), 'utf8');
      const listed = nspell(read('index.aff'), read('index.dic'));
      const prepared = nspell(read('index.aff'));
      readForms(prepared, gunzipSync(readFileSync(join(dir, 'dictionaries', code, FORMS_FILE))).toString('utf8'));
      const differing = Object.keys(listed.data).filter((form) => JSON.stringify(prepared.data[form]) !== JSON.stringify(listed.data[form]));
      expect(differing, code).toEqual([]);
      expect(['', 'zzq', 'Kestry', 'the\u0001'].filter((word) => word in prepared.data), code).toEqual([]);
      expect(prepared.compoundRuleCodes, code).toEqual(listed.compoundRuleCodes);
      expect(prepared.compoundRules.map(String), code).toEqual(listed.compoundRules.map(String));
      // listed and made by the rules, numbers through the compound rules, and wrong
      const words = ['the', 'colours', 'unhappiness', "didn't", 'NASA', '21st', '22th', 'teh', 'recieve', 'Kestry'];
      expect(words.map((w) => prepared.correct(w)), code).toEqual(words.map((w) => listed.correct(w)));
      expect(prepared.suggest('recieve'), code).toEqual(listed.suggest('recieve'));
      // the user's words are written beside the forms
      prepared.add('Kestry');
      expect([prepared.correct('Kestry'), prepared.remove('Kestry').correct('Kestry'), prepared.correct('the')], code).toEqual([true, false, true]);
    }
  }, 60_000);
});
