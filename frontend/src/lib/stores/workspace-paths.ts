// The path texts of the workspace dialogs: joining a parent folder and a new folder's name,
// splitting a path back into the two, and shortening a long path for display. Windows forms
// ("C:\…", "\\server\…") keep their separators; other paths use "/".
import { sanitizeFolderName } from './folder-names';

export const DEFAULT_WORKSPACE_NAME = 'kestry-workspace';

const DRIVE = /^[a-zA-Z]:/;
const TRAILING_SEPARATORS = /[\\/]+$/;

export function isWindowsPlatform(): boolean {
  if (typeof navigator === 'undefined') return false;
  return /win/i.test(navigator.platform ?? '') || /windows/i.test(navigator.userAgent ?? '');
}

function usesWindowsForm(path: string, askPlatform: boolean): boolean {
  return path.includes('\\') || DRIVE.test(path) || (askPlatform && isWindowsPlatform());
}

function withSeparator(path: string, windows: boolean): string {
  return windows ? path.replace(/\//g, '\\') : path.replace(/\\/g, '/');
}

/** Trimmed and without trailing separators; a bare root stays a root. */
function withoutTrailingSeparators(path: string): string {
  const trimmed = path.trim();
  const stripped = trimmed.replace(TRAILING_SEPARATORS, '');
  return stripped === '' && trimmed !== '' ? trimmed[0] : stripped;
}

export function joinWorkspacePath(parent: string | null | undefined, name: string | null | undefined): string {
  const base = withoutTrailingSeparators(parent ?? '');
  const folder = sanitizeFolderName(name);
  if (!base && !folder) return '';
  if (!base) return folder;
  const windows = usesWindowsForm(base, true);
  const formed = withSeparator(base, windows);
  if (!folder) return formed;
  const separator = windows ? '\\' : '/';
  return formed.endsWith(separator) ? formed + folder : formed + separator + folder;
}

export function splitWorkspacePath(path: string | null | undefined): { parentDir: string; workspaceName: string } {
  const whole = withoutTrailingSeparators(path ?? '');
  if (!whole) return { parentDir: '', workspaceName: DEFAULT_WORKSPACE_NAME };
  const cut = Math.max(whole.lastIndexOf('/'), whole.lastIndexOf('\\'));
  if (cut < 0) return { parentDir: '', workspaceName: whole };
  const windows = usesWindowsForm(whole, false);
  const parent = cut === 0 ? whole[0] : whole.slice(0, cut);
  return {
    parentDir: withSeparator(parent, windows),
    workspaceName: sanitizeFolderName(whole.slice(cut + 1)) || DEFAULT_WORKSPACE_NAME,
  };
}

function shortenAfter(prefix: string, rest: string[], separator: string): string {
  if (rest.length === 0) return prefix;
  if (rest.length === 1) return prefix + separator + rest[0];
  return [prefix, '...', rest[rest.length - 2], rest[rest.length - 1]].join(separator);
}

export function shortenPathForDisplay(path: string | null | undefined): string {
  const raw = (path ?? '').trim();
  if (!raw) return '';
  const windows = usesWindowsForm(raw, true);
  const separator = windows ? '\\' : '/';
  const uniform = withSeparator(raw, windows);
  const parts = uniform.split(separator).filter(Boolean);

  if (windows && uniform.startsWith('\\\\')) {
    if (parts.length <= 3) return uniform;
    const keep = parts[2].toLowerCase() === 'users' && parts.length >= 4 ? 4 : 2;
    return shortenAfter('\\\\' + parts.slice(0, keep).join('\\'), parts.slice(keep), separator);
  }
  if (windows && DRIVE.test(uniform)) {
    const underUsers = /^[a-zA-Z]:\\users\\[^\\]+/i.exec(uniform);
    if (underUsers) return shortenAfter(underUsers[0], parts.slice(3), separator);
    const drive = parts[0];
    const below = parts.slice(1);
    if (below.length <= 2) return uniform;
    return [drive, '...', below[below.length - 2], below[below.length - 1]].join(separator);
  }
  if (uniform.startsWith('/')) {
    const home = /^\/(?:users|home)\/[^/]+/i.exec(uniform);
    if (home) return shortenAfter(home[0], parts.slice(2), separator);
    if (parts.length <= 2) return uniform;
    return `/.../${parts[parts.length - 2]}/${parts[parts.length - 1]}`;
  }
  if (uniform.startsWith('~')) {
    if (parts.length <= 3) return uniform;
    return ['~', '...', parts[parts.length - 2], parts[parts.length - 1]].join(separator);
  }
  if (parts.length <= 3) return uniform;
  return [parts[0], '...', parts[parts.length - 2], parts[parts.length - 1]].join(separator);
}
