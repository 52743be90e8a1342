// What the native packer needs from a front-end build: every file to embed, and the SHA-256
// digest of every inline script of its HTML documents in the form a content-security policy's
// script-src takes ('sha256-<base64>'). The digest covers the exact text between the tags, so
// the policy follows the documents as built and is never written by hand.
import { createHash } from 'node:crypto';
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join, relative, sep } from 'node:path';

export const MANIFEST_NAME = 'pack-manifest.json';

const SCRIPT_ELEMENT = /<script\b([^>]*)>([\s\S]*?)<\/script\s*>/gi;
const SRC_ATTRIBUTE = /(?:^|\s)src\s*=/i;
const NONCE_ATTRIBUTE = /<[a-z][^>]*\snonce\s*=/i;
// Origins of the development server; none of them may reach what is packed.
const DEV_ORIGINS = ['localhost:1420', '127.0.0.1:1420', '/@vite/client'];

/** The texts of the inline scripts of an HTML document, in document order. */
export function inlineScripts(html) {
  const scripts = [];
  for (const match of html.matchAll(SCRIPT_ELEMENT)) {
    if (!SRC_ATTRIBUTE.test(match[1])) scripts.push(match[2]);
  }
  return scripts;
}

/** The policy source for one inline script. */
export function scriptHash(text) {
  return `'sha256-${createHash('sha256').update(text, 'utf8').digest('base64')}'`;
}

/** Every file below `dir`, as sorted paths relative to it with "/" separators. */
export function listFiles(dir) {
  const files = [];
  const walk = (folder) => {
    for (const name of readdirSync(folder)) {
      const path = join(folder, name);
      if (statSync(path).isDirectory()) walk(path);
      else files.push(relative(dir, path).split(sep).join('/'));
    }
  };
  walk(dir);
  return files.filter((file) => file !== MANIFEST_NAME).sort();
}

/** Problems that must stop the build: a style nonce, development-server origins. */
export function packingProblems(file, text) {
  const problems = [];
  if (file.endsWith('.html') && NONCE_ATTRIBUTE.test(text)) {
    problems.push(`${file}: carries a nonce attribute (it would switch off 'unsafe-inline' for styles)`);
  }
  for (const origin of DEV_ORIGINS) {
    if (text.includes(origin)) problems.push(`${file}: mentions the development server (${origin})`);
  }
  return problems;
}

const TEXT_FILE = /\.(html|js|css|json|svg|txt)$/;

/** The manifest of a build folder, or throws with every packing problem found. */
export function buildManifest(dir) {
  const files = listFiles(dir);
  const hashes = new Set();
  const problems = [];
  for (const file of files) {
    if (!TEXT_FILE.test(file)) continue;
    const text = readFileSync(join(dir, file), 'utf8');
    problems.push(...packingProblems(file, text));
    if (file.endsWith('.html')) for (const script of inlineScripts(text)) hashes.add(scriptHash(script));
  }
  if (problems.length > 0) throw new Error(problems.join('\n'));
  return { files, inlineScriptHashes: [...hashes].sort() };
}
