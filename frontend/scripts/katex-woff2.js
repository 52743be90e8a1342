// The math stylesheet lists every font three times (woff2, woff, ttf); the web view reads
// woff2, so the other two would only make the packed executable larger.
const KATEX_CSS = /[\\/]katex[\\/]dist[\\/]katex(\.min)?\.css$/;
const FALLBACK_FONTS = /,\s*url\([^)]*\.(woff|ttf)\)\s*format\("(woff|truetype)"\)/g;

/** @returns {import('vite').Plugin} */
export function katexWoff2Only() {
  return {
    name: 'kestry-katex-woff2-only',
    enforce: 'pre',
    /** @param {string} code @param {string} id */
    transform(code, id) {
      if (!KATEX_CSS.test(id.split('?')[0])) return null;
      return { code: code.replace(FALLBACK_FONTS, ''), map: null };
    },
  };
}
