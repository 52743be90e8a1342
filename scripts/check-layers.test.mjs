// The layering check passes on the tree and fails on each kind of offence planted in a copy.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { appendFileSync, cpSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, test } from 'node:test';
import { fileURLToPath } from 'node:url';

const repo = join(fileURLToPath(new URL('.', import.meta.url)), '..');
const check = join(repo, 'scripts', 'check-layers.mjs');
const scratch = mkdtempSync(join(tmpdir(), 'kestry-layers-'));
after(() => rmSync(scratch, { recursive: true, force: true }));

function run(root) {
  try {
    return { code: 0, out: execFileSync('node', [check, '--root', root], { encoding: 'utf8' }) };
  } catch (e) {
    return { code: e.status, out: String(e.stdout) };
  }
}

/** A copy of the sources; `plant` adds one line to one file of it. */
function copyWith(name, plant) {
  const root = join(scratch, name);
  cpSync(join(repo, 'src'), join(root, 'src'), { recursive: true });
  cpSync(join(repo, 'frontend', 'src'), join(root, 'frontend', 'src'), { recursive: true });
  if (plant) appendFileSync(join(root, plant.file), `\n${plant.line}\n`);
  return root;
}

test('the tree keeps to its layers', () => {
  const { code, out } = run(repo);
  assert.equal(code, 0, out);
});

const offences = [
  {
    name: 'a lower folder includes a higher one',
    plant: { file: 'src/db/connection.cpp', line: '#include "workspace/manifest.h"' },
    says: 'src/db/connection.cpp',
  },
  {
    name: 'one subsystem includes another',
    plant: { file: 'src/net/network_scan.cpp', line: '#include "auth/auth_state.h"' },
    says: 'includes the subsystem auth/',
  },
  {
    name: 'the front end calls invoke outside the client',
    plant: {
      file: 'frontend/src/lib/version.ts',
      line: "import { invoke } from '$lib/client/bridge';",
    },
    says: 'frontend/src/lib/version.ts',
  },
];

for (const { name, plant, says } of offences) {
  test(`fails when ${name}`, () => {
    const { code, out } = run(copyWith(name.replaceAll(' ', '-'), plant));
    assert.equal(code, 1, out);
    assert.match(out, new RegExp(says.replace(/[.*+?^${}()|[\]\\/]/g, '\\$&')));
  });
}
