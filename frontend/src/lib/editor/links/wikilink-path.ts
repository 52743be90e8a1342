// A wikilink's page part as a workspace path, or nothing when it could point outside.
const SCHEME = /^[a-z][a-z0-9+.-]*:/i;

/**
 * The page part's path components: a leading "/" is the workspace root, empty and "."
 * components are dropped; "..", "\", ":" and URL schemes are refused (null).
 */
export function wikilinkPath(page: string): { parts: string[]; rooted: boolean } | null {
  const text = page.trim();
  if (!text || text.includes('..') || text.includes('\\') || text.includes(':') || SCHEME.test(text)) return null;
  const parts = text.split('/').filter((part) => part.trim() !== '' && part.trim() !== '.').map((part) => part.trim());
  return parts.length > 0 ? { parts, rooted: text.startsWith('/') } : null;
}
