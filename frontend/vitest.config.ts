import { svelte } from '@sveltejs/vite-plugin-svelte';
import { defineConfig } from 'vitest/config';
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

// Date code is tested in two zones far from UTC on either side of it (CI itself runs in UTC,
// where day shifts hide). Each zone runs in child processes of its own so that TZ holds from
// the first Date on.
const DATE_TESTS = ['src/**/*.dates.test.ts'];
const zones = ['Pacific/Kiritimati', 'America/Adak'];

const shared = {
  resolve: {
    alias: { $lib: fileURLToPath(new URL('./src/lib', import.meta.url)) },
    conditions: ['browser'],
  },
  define: {
    __KESTRY_VERSION__: JSON.stringify(readFileSync(new URL('../VERSION', import.meta.url), 'utf8').trim()),
    __KESTRY_SUPPORT_URL__: JSON.stringify(''),
    __KESTRY_DOCS_URL__: JSON.stringify(''),
    __KESTRY_RELEASE_NOTES_URL__: JSON.stringify(''),
  },
};

export default defineConfig({
  plugins: [svelte({ compilerOptions: { runes: true } })],
  ...shared,
  test: {
    // The editor suites mount whole editors; a busy two-core CI machine runs some of them for
    // several seconds. A hang still fails, just later.
    testTimeout: 30_000,
    projects: [
      {
        extends: true,
        test: {
          name: 'unit',
          environment: 'jsdom',
          setupFiles: ['src/view-timers.setup.ts'],
          include: ['src/**/*.test.ts', 'scripts/**/*.test.js'],
          exclude: DATE_TESTS,
        },
      },
      ...zones.map((zone) => ({
        extends: true,
        test: {
          name: `dates ${zone}`,
          environment: 'node',
          include: DATE_TESTS,
          pool: 'forks' as const,
          env: { TZ: zone },
        },
      })),
    ],
  },
});
