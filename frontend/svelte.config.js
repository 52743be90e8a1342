import adapter from '@sveltejs/adapter-static';

/** @type {import('@sveltejs/kit').Config} */
const config = {
  kit: {
    // A single-page build: the shell answers every unknown path with index.html, so both
    // client routes load the same boot document.
    adapter: adapter({ pages: 'build', assets: 'build', fallback: 'index.html', strict: true }),
    inlineStyleThreshold: 0,
    output: { preloadStrategy: 'modulepreload' },
    router: { type: 'pathname' },
  },
};

export default config;
