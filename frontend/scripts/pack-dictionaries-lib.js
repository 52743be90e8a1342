// The spell-check dictionaries that ship inside the program: each language's affix file and
// word list, copied from its npm package into the build with the package's licence beside them.
// Only packages whose licence allows shipping them are listed (the German one is GPL only).
// The languages that load fast from prepared word forms get them written beside their files.
import { copyFileSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';
import { writeForms } from '../src/lib/spellcheck/prepared-forms.js';

const here = dirname(fileURLToPath(import.meta.url));

export const DICTIONARIES_FOLDER = 'dictionaries';
export const DICTIONARY_FILES = { 'index.aff': 'index.aff', 'index.dic': 'index.dic', license: 'LICENSE.txt' };

/** Language code to npm package, the same table the front end reads. */
export function packedDictionaries() {
  return JSON.parse(readFileSync(join(here, '../src/lib/spellcheck/packed-dictionaries.json'), 'utf8'));
}

/** The languages whose word forms are prepared, the same list the front end reads. */
export function preparedDictionaries() {
  return JSON.parse(readFileSync(join(here, '../src/lib/spellcheck/prepared-dictionaries.json'), 'utf8'));
}

// gzipped: the web view takes longer to hand over a large file than to inflate a small one
export const FORMS_FILE = 'index.forms.gz';

export const NODE_MODULES = join(here, '../node_modules');

/** The word forms of a language's files, as the front end reads them once inflated. */
export function preparedForms(aff, dic) {
  const nspell = createRequire(import.meta.url)('nspell');
  const forms = writeForms(nspell(aff, dic));
  if (forms === null) throw new Error('the word forms hold a character their file cannot carry');
  return forms;
}

/** Copies every packed dictionary from `modulesDir` into `<buildDir>/dictionaries/<code>/`. */
export function packDictionaries(buildDir, modulesDir = NODE_MODULES, table = packedDictionaries(), prepared = preparedDictionaries()) {
  const written = [];
  for (const [code, pkg] of Object.entries(table)) {
    const target = join(buildDir, DICTIONARIES_FOLDER, code);
    mkdirSync(target, { recursive: true });
    for (const [from, to] of Object.entries(DICTIONARY_FILES)) {
      copyFileSync(join(modulesDir, pkg, from), join(target, to));
      written.push(`${DICTIONARIES_FOLDER}/${code}/${to}`);
    }
    if (prepared.includes(code)) {
      const read = (name) => readFileSync(join(target, name), 'utf8');
      writeFileSync(join(target, FORMS_FILE), gzipSync(preparedForms(read('index.aff'), read('index.dic')), { level: 9 }));
      written.push(`${DICTIONARIES_FOLDER}/${code}/${FORMS_FILE}`);
    }
  }
  return written;
}
