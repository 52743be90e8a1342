// Workspace paths as the store compares and keys them, and page names from page paths.

/** The form workspace paths are compared and keyed in: "/" separators, no trailing "/", lower case. */
export function normalizeWorkspacePath(path: string | null | undefined): string {
  if (!path) return '';
  return path.replace(/\\/g, '/').replace(/\/+$/, '').toLowerCase();
}
export const normalizeVaultPath = normalizeWorkspacePath;

/** A picked folder as a workspace path: trimmed, no trailing separators, no final ".kestry". */
export function cleanWorkspaceSelectedPath(path: string | null | undefined): string {
  if (!path) return '';
  return path
    .trim()
    .replace(/[\\/]+$/, '')
    .replace(/[\\/]\.kestry$/, '');
}
export const ensureWorkspaceSubfolder = cleanWorkspaceSelectedPath;

const SPECIAL_PAGE_NAMES: Record<string, string> = {
  '': 'Home',
  __home__: 'Home',
  __tracker__: 'Tracker',
  __calendar__: 'Calendar',
};

/** The display name of a page path (text or segments), or null. */
export function getPageNameFromPath(path: string | string[] | null | undefined): string | null {
  if (path == null) return null;
  const segments = Array.isArray(path) ? path : path.split('/');
  if (segments.length === 0 || (typeof path === 'string' && path === '')) return null;
  const last = segments[segments.length - 1] ?? '';
  if (Object.hasOwn(SPECIAL_PAGE_NAMES, last)) return SPECIAL_PAGE_NAMES[last];
  const name = last.replace(/\.md$/i, '').trim();
  return name || null;
}
