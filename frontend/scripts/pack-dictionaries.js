// Copies the spell-check dictionaries into a front-end build folder (default: build).
import { resolve } from 'node:path';
import { packDictionaries } from './pack-dictionaries-lib.js';

const dir = resolve(process.argv[2] ?? 'build');
try {
  const written = packDictionaries(dir);
  console.log(`[pack-dictionaries] ${written.length} files`);
} catch (error) {
  console.error(`[pack-dictionaries] ${error instanceof Error ? error.message : error}`);
  process.exit(1);
}
