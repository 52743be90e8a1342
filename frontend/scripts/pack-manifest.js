// Writes <build>/pack-manifest.json for the native packer: {"files": [...], "inlineScriptHashes": [...]}.
import { writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { buildManifest, MANIFEST_NAME } from './pack-manifest-lib.js';

const dir = resolve(process.argv[2] ?? 'build');
try {
  const manifest = buildManifest(dir);
  writeFileSync(join(dir, MANIFEST_NAME), JSON.stringify(manifest, null, 2) + '\n');
  console.log(`[pack-manifest] ${manifest.files.length} files, ${manifest.inlineScriptHashes.length} inline scripts`);
} catch (error) {
  console.error(`[pack-manifest] ${error instanceof Error ? error.message : error}`);
  process.exit(1);
}
