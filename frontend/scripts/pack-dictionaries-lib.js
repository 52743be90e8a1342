// The spell-check dictionaries that ship inside the program: each language's affix file and
// word list, copied from its npm package into the build with the package's licence beside them.
// Only packages whose licence allows shipping them are listed (the German one is GPL only).
import { copyFileSync, mkdirSync, readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));

export const DICTIONARIES_FOLDER = 'dictionaries';
export const DICTIONARY_FILES = { 'index.aff': 'index.aff', 'index.dic': 'index.dic', license: 'LICENSE.txt' };

/** Language code to npm package, the same table the front end reads. */
export function packedDictionaries() {
  return JSON.parse(readFileSync(join(here, '../src/lib/spellcheck/packed-dictionaries.json'), 'utf8'));
}

export const NODE_MODULES = join(here, '../node_modules');

/** Copies every packed dictionary from `modulesDir` into `<buildDir>/dictionaries/<code>/`. */
export function packDictionaries(buildDir, modulesDir = NODE_MODULES, table = packedDictionaries()) {
  const written = [];
  for (const [code, pkg] of Object.entries(table)) {
    const target = join(buildDir, DICTIONARIES_FOLDER, code);
    mkdirSync(target, { recursive: true });
    for (const [from, to] of Object.entries(DICTIONARY_FILES)) {
      copyFileSync(join(modulesDir, pkg, from), join(target, to));
      written.push(`${DICTIONARIES_FOLDER}/${code}/${to}`);
    }
  }
  return written;
}
