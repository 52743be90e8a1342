#!/usr/bin/env node
// The front end's layering: only the command client (frontend/src/lib/client/) calls the
// native bridge. Everything else goes through the client's methods, so that each command has
// one failure contract and the store's services can be tested against the fake bridge.
//
// Fails (exit 1, one "file:line: ..." per finding) when a file under frontend/src outside
// lib/client/ imports `invoke` from the client, re-exports the client's bridge wholesale, or
// calls the bridge's raw `invoke` on `window.__kestryBridge`.
//
//   node scripts/check-frontend-imports.mjs [--root DIR]
//
// DIR is the repository root (the folder holding frontend/); by default, this script's parent.
import { existsSync, readdirSync, readFileSync, statSync } from 'node:fs';
import { dirname, join, relative, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const SOURCE_EXTENSIONS = /\.(ts|js|mjs|cjs|svelte)$/;

function parseArguments(argv) {
  let root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
  for (let i = 0; i < argv.length; i += 1) {
    if (argv[i] === '--root' && argv[i + 1]) root = resolve(argv[++i]);
    else if (argv[i].startsWith('--root=')) root = resolve(argv[i].slice('--root='.length));
    else {
      console.error(`usage: check-frontend-imports.mjs [--root DIR]  (unknown argument ${argv[i]})`);
      process.exit(2);
    }
  }
  return root;
}

function sourceFiles(folder) {
  const found = [];
  for (const name of readdirSync(folder)) {
    const path = join(folder, name);
    if (statSync(path).isDirectory()) found.push(...sourceFiles(path));
    else if (SOURCE_EXTENSIONS.test(name)) found.push(path);
  }
  return found;
}

/** The text with comments blanked out (line breaks kept, so offsets still give lines). */
function withoutComments(text) {
  let out = '';
  let i = 0;
  const blank = (part) => part.replace(/[^\n]/g, ' ');
  while (i < text.length) {
    const c = text[i];
    const next = text[i + 1];
    if (c === '/' && next === '/') {
      const end = text.indexOf('\n', i);
      const stop = end < 0 ? text.length : end;
      out += blank(text.slice(i, stop));
      i = stop;
    } else if (c === '/' && next === '*') {
      const end = text.indexOf('*/', i + 2);
      const stop = end < 0 ? text.length : end + 2;
      out += blank(text.slice(i, stop));
      i = stop;
    } else if (c === "'" || c === '"' || c === '`') {
      let j = i + 1;
      while (j < text.length && text[j] !== c) j += text[j] === '\\' ? 2 : 1;
      out += text.slice(i, j + 1);
      i = j + 1;
    } else {
      out += c;
      i += 1;
    }
  }
  return out;
}

/** A Svelte component's script blocks, everything else blanked (imports live only there). */
function scriptsOf(text) {
  const blanked = text.replace(/[^\n]/g, ' ').split('');
  for (const match of text.matchAll(/<script\b[^>]*>([\s\S]*?)<\/script>/g)) {
    const start = match.index + match[0].indexOf('>') + 1;
    for (let k = 0; k < match[1].length; k += 1) blanked[start + k] = match[1][k];
  }
  return blanked.join('');
}

const lineAt = (text, offset) => text.slice(0, offset).split('\n').length;

const IMPORT_CLAUSE =
  /\bimport\s+(type\s+)?((?:[\w$]+\s*,\s*)?(?:\{[^}]*\}|\*\s*as\s+[\w$]+)|[\w$]+)\s*from\s*(['"])([^'"]+)\3/g;
const EXPORT_CLAUSE = /\bexport\s+(type\s+)?(\{[^}]*\}|\*(?:\s*as\s+[\w$]+)?)\s*from\s*(['"])([^'"]+)\3/g;

/** Where a run-time binding of `invoke` sits in "{ a, invoke as b }", or -1. */
function invokeBinding(braces) {
  for (const m of braces.matchAll(/[{,]\s*((type\s+)?invoke)(?:\s+as\s+[\w$]+)?\s*(?=[,}])/g)) {
    if (!m[2]) return m.index + m[0].indexOf(m[1]);
  }
  return -1;
}

export function checkTree(root) {
  const src = join(root, 'frontend', 'src');
  const client = join(src, 'lib', 'client');
  if (!existsSync(client)) throw new Error(`no frontend/src/lib/client under ${root}`);

  const isClientModule = (file, specifier) => {
    if (specifier === '$lib/client' || specifier.startsWith('$lib/client/')) return true;
    if (!specifier.startsWith('.')) return false;
    const target = resolve(dirname(file), specifier);
    return target === client || target.startsWith(client + sep);
  };

  const bridge = join(client, 'bridge');
  const isBridgeModule = (file, specifier) => {
    const target = specifier.startsWith('$lib/') ? join(src, 'lib', specifier.slice(5)) : resolve(dirname(file), specifier);
    return target.replace(/\.(ts|js)$/, '') === bridge;
  };

  const findings = [];
  for (const file of sourceFiles(src)) {
    if (file.startsWith(client + sep)) continue;
    const raw = readFileSync(file, 'utf8');
    const text = withoutComments(file.endsWith('.svelte') ? scriptsOf(raw) : raw);
    const report = (offset, what) => findings.push(`${relative(root, file)}:${lineAt(text, offset)}: ${what}`);

    // import { invoke } from '…client…', import * as bridge from '…client…'
    for (const m of text.matchAll(IMPORT_CLAUSE)) {
      const [clause, typeOnly, bindings, , specifier] = m;
      if (typeOnly || !isClientModule(file, specifier)) continue;
      const braces = clause.indexOf('{');
      if (braces >= 0) {
        const at = invokeBinding(clause.slice(braces));
        if (at >= 0) report(m.index + braces + at, `imports invoke from ${specifier}; call a method of the client instead`);
      }
      const namespace = /\*\s*as\s+([\w$]+)/.exec(bindings)?.[1];
      if (namespace) {
        for (const use of text.matchAll(new RegExp(`(?<![\\w$.])${namespace.replace('$', '\\$')}\\s*\\??\\.\\s*invoke\\b`, 'g'))) {
          report(use.index, `calls invoke through ${namespace} from ${specifier}`);
        }
      }
    }
    // export { invoke } from '…client…', export * from '…client…'
    for (const m of text.matchAll(EXPORT_CLAUSE)) {
      const [clause, typeOnly, bindings, , specifier] = m;
      if (typeOnly || !isClientModule(file, specifier)) continue;
      if (bindings.startsWith('*')) {
        if (isBridgeModule(file, specifier)) report(m.index, `re-exports everything of ${specifier}, invoke included`);
        continue;
      }
      const at = invokeBinding(clause.slice(clause.indexOf('{')));
      if (at >= 0) report(m.index + clause.indexOf('{') + at, `re-exports invoke from ${specifier}`);
    }
    // const { invoke } = await import('…client…')
    for (const m of text.matchAll(/\bimport\(\s*(['"])([^'"]+)\1\s*\)/g)) {
      if (!isClientModule(file, m[2])) continue;
      const statementStart = Math.max(text.lastIndexOf(';', m.index), text.lastIndexOf('\n\n', m.index), 0);
      const statementEnd = text.indexOf(';', m.index);
      const statement = text.slice(statementStart, statementEnd < 0 ? text.length : statementEnd);
      if (/\binvoke\b/.test(statement)) report(m.index, `takes invoke from ${m[2]}`);
    }
    // window.__kestryBridge.invoke(…), __kestryBridge?.invoke(…)
    for (const m of text.matchAll(/__kestryBridge\s*[!?]?\s*\??\.\s*invoke\b/g)) {
      report(m.index, "calls the bridge's raw invoke; call a method of the client instead");
    }
  }
  const position = (finding) => finding.split(':');
  return findings.sort((a, b) => {
    const [fileA, lineA] = position(a);
    const [fileB, lineB] = position(b);
    return fileA === fileB ? Number(lineA) - Number(lineB) : fileA < fileB ? -1 : 1;
  });
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const root = parseArguments(process.argv.slice(2));
  let findings;
  try {
    findings = checkTree(root);
  } catch (error) {
    console.error(`check-frontend-imports: ${error.message}`);
    process.exit(2);
  }
  for (const finding of findings) console.error(finding);
  if (findings.length > 0) {
    console.error(`check-frontend-imports: ${findings.length} call(s) of the bridge outside frontend/src/lib/client/`);
    process.exit(1);
  }
  console.log('check-frontend-imports: only frontend/src/lib/client/ calls the bridge');
}
