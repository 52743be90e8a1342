import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { sveltekit } from '@sveltejs/kit/vite';
import tailwindcss from '@tailwindcss/vite';
import { defineConfig } from 'vite';
import { katexWoff2Only } from './scripts/katex-woff2.js';

// The project's one version text; the native build reads the same file.
const version = readFileSync(new URL('../VERSION', import.meta.url), 'utf8').trim();

export default defineConfig({
  plugins: [katexWoff2Only(), tailwindcss(), sveltekit()],
  resolve: { alias: { $fontsource: fileURLToPath(new URL('./node_modules/@fontsource', import.meta.url)) } },
  define: {
    __KESTRY_VERSION__: JSON.stringify(version),
    // No address is built in: a build that has a support page or documentation names them.
    __KESTRY_SUPPORT_URL__: JSON.stringify(process.env.KESTRY_SUPPORT_URL ?? ''),
    __KESTRY_DOCS_URL__: JSON.stringify(process.env.KESTRY_DOCS_URL ?? ''),
    __KESTRY_RELEASE_NOTES_URL__: JSON.stringify(process.env.KESTRY_RELEASE_NOTES_PAGE ?? ''),
  },
  // Development only: never part of what is packed.
  server: { host: '127.0.0.1', port: 1420, strictPort: true },
  build: {
    target: 'es2022',
    sourcemap: false,
    // The list of emitted files and the bundler's timing notes drown what matters in CI logs.
    reportCompressedSize: false,
    rolldownOptions: { checks: { pluginTimings: false } },
  },
});
