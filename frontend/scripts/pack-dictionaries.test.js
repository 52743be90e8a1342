import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterEach, describe, expect, it } from 'vitest';
import { NODE_MODULES, packDictionaries, packedDictionaries } from './pack-dictionaries-lib.js';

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
      expect(readdirSync(join(folder, code)).sort()).toEqual(['LICENSE.txt', 'index.aff', 'index.dic']);
      expect(readFileSync(join(folder, code, 'LICENSE.txt'), 'utf8')).toBe(readFileSync(join(modules, pkg, 'license'), 'utf8'));
      const { license } = JSON.parse(readFileSync(join(modules, pkg, 'package.json'), 'utf8'));
      expect(license, pkg).toMatch(SHIPPABLE);
    }
    expect(existsSync(join(folder, 'de'))).toBe(false);
  });
});
