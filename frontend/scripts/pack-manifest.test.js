import { mkdirSync, mkdtempSync, writeFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createHash } from 'node:crypto';
import { afterEach, describe, expect, it } from 'vitest';
import { buildManifest, inlineScripts, scriptHash } from './pack-manifest-lib.js';

const sha = (text) => `'sha256-${createHash('sha256').update(text, 'utf8').digest('base64')}'`;

describe('inline scripts', () => {
  it('takes the exact text of scripts without src, in order', () => {
    const html =
      '<script>a()</script><script src="/x.js"></script><script type="module">\n b() \n</script>' +
      '<SCRIPT defer>c()</SCRIPT >';
    expect(inlineScripts(html)).toEqual(['a()', '\n b() \n', 'c()']);
  });

  it('changes the digest when one character changes', () => {
    expect(scriptHash('a();')).toBe(sha('a();'));
    expect(scriptHash('a(); ')).not.toBe(scriptHash('a();'));
    expect(scriptHash('é')).toBe(sha('é'));
  });
});

describe('build manifest', () => {
  let dir;
  afterEach(() => rmSync(dir, { recursive: true, force: true }));

  const build = (files) => {
    dir = mkdtempSync(join(tmpdir(), 'kestry-pack-'));
    for (const [path, text] of Object.entries(files)) {
      mkdirSync(join(dir, path, '..'), { recursive: true });
      writeFileSync(join(dir, path), text);
    }
    return dir;
  };

  it('lists every file with "/" paths and the digests of all documents, shared ones once', () => {
    const manifest = buildManifest(
      build({
        'index.html': '<script>one()</script><script>two()</script>',
        'splash.html': '<script>one()</script>',
        '_app/immutable/entry/start.js': 'export {}',
        'fonts/a.woff2': 'binary',
        'pack-manifest.json': '{}',
      }),
    );
    expect(manifest.files).toEqual(['_app/immutable/entry/start.js', 'fonts/a.woff2', 'index.html', 'splash.html']);
    expect(manifest.inlineScriptHashes).toEqual([sha('one()'), sha('two()')].sort());
  });

  it.each([
    ['a style nonce', { 'index.html': '<style nonce="abc">p{}</style>' }, /nonce/],
    ['a development origin', { '_app/a.js': 'fetch("http://localhost:1420/")' }, /development server/],
    ['the dev client', { 'index.html': '<script type="module" src="/@vite/client"></script>' }, /development server/],
  ])('refuses %s', (_name, files, message) => {
    expect(() => buildManifest(build(files))).toThrow(message);
  });
});
