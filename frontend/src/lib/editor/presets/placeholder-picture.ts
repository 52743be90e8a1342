// The picture a new "Text & Image" block shows until the writer replaces it.
const SVG = [
  '<svg xmlns="http://www.w3.org/2000/svg" width="800" height="520" viewBox="0 0 800 520">',
  '<rect width="800" height="520" rx="16" fill="#23272e"/>',
  '<rect x="16" y="16" width="768" height="488" rx="12" fill="none" stroke="#3e4451" stroke-width="2" stroke-dasharray="8 6"/>',
  '<rect x="355" y="170" width="90" height="90" rx="22" fill="#7A2048" fill-opacity="0.25"/>',
  '<circle cx="382" cy="197" r="9" fill="#E55285"/>',
  '<path d="M368 245 L392 218 L408 234 L420 222 L434 245" fill="none" stroke="#E55285" stroke-width="4" stroke-linejoin="round" stroke-linecap="round"/>',
  '<text x="400" y="300" text-anchor="middle" font-family="sans-serif" font-size="17" font-weight="600" fill="#E5E9F0">Featured Image</text>',
  '<text x="400" y="326" text-anchor="middle" font-family="sans-serif" font-size="13" fill="#7D7571">Click image or toolbar to replace</text>',
  '</svg>',
].join('');

export const PLACEHOLDER_PICTURE = `data:image/svg+xml;utf8,${encodeURIComponent(SVG)}`;
