#!/usr/bin/env node
// The layering check: every native folder includes only folders below it, the subsystems meet
// only through seams declared lower down, and only the front end's client calls the native side.
//
//   node scripts/check-layers.mjs [--root DIR]
//
// Prints one line per offending include or import and exits 1 when there is any.
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join, relative, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

import { checkTree } from './check-frontend-imports.mjs';

// Top to bottom. Folders on one line share a layer and may not include each other.
export const LAYERS = [
  ['shell', 'tools'],
  ['app'],
  ['planner', 'sync', 'auth', 'ai', 'net', 'importer'],
  ['workspace'],
  ['db'],
  ['config', 'format'],
  ['platform'],
  ['common'],
];
const SUBSYSTEMS = new Set(LAYERS[2]);

function layerOf(folder) {
  const index = LAYERS.findIndex((row) => row.includes(folder));
  return index < 0 ? undefined : LAYERS.length - index;
}

function* walk(dir) {
  let names;
  try {
    names = readdirSync(dir);
  } catch {
    return;
  }
  for (const name of names.sort()) {
    if (name === 'node_modules' || name.startsWith('.')) continue;
    const path = join(dir, name);
    if (statSync(path).isDirectory()) yield* walk(path);
    else yield path;
  }
}

/** The native offences under `root`/src: include lines that reach up or sideways. */
export function nativeOffences(root) {
  const src = join(root, 'src');
  const found = [];
  for (const file of walk(src)) {
    if (!/\.(h|cpp|hpp|cc)$/.test(file)) continue;
    const folder = relative(src, file).split(sep)[0];
    const own = layerOf(folder);
    const where = relative(root, file).split(sep).join('/');
    if (own === undefined) {
      found.push(`${where}: the folder src/${folder} has no place among the layers`);
      continue;
    }
    readFileSync(file, 'utf8')
      .split('\n')
      .forEach((line, index) => {
        const m = /^\s*#\s*include\s+"([^"/]+)\//.exec(line);
        if (!m || m[1] === folder) return;
        const target = m[1];
        const theirs = layerOf(target);
        const at = `${where}:${index + 1}`;
        if (theirs === undefined) return; // not a project folder (a generated or system header)
        if (SUBSYSTEMS.has(folder) && SUBSYSTEMS.has(target)) {
          found.push(`${at}: ${folder}/ includes the subsystem ${target}/ (subsystems meet through a seam lower down)`);
        } else if (theirs >= own) {
          found.push(`${at}: ${folder}/ includes ${target}/, which is not below it`);
        }
      });
  }
  return found;
}

function main(argv) {
  const at = argv.indexOf('--root');
  const root = at >= 0 ? argv[at + 1] : join(fileURLToPath(new URL('.', import.meta.url)), '..');
  const found = [...nativeOffences(root), ...checkTree(root)];
  for (const line of found) console.log(line);
  if (found.length) {
    console.log(`[layers] ${found.length} offence(s)`);
    return 1;
  }
  console.log('[layers] every include and import keeps to its layer');
  return 0;
}

if (process.argv[1] && fileURLToPath(import.meta.url) === process.argv[1]) {
  process.exitCode = main(process.argv.slice(2));
}
