// What the wizard sends as the source and the destination. The native side resolves a relative
// path against its own working folder, so only an absolute path ever leaves here.

export const DROP_NEEDS_BROWSE = 'Use Browse to choose the source';

/**
 * The path of the first item of a drop, when its data carries an absolute file:// URI (the web
 * view hands file objects without their paths); else null.
 */
export function droppedSourcePath(data: Pick<DataTransfer, 'getData'> | null): string | null {
  if (!data) return null;
  const lines = `${data.getData('text/uri-list')}\n${data.getData('text/plain')}`.split(/\r?\n/);
  for (const line of lines) {
    const entry = line.trim();
    if (!entry || entry.startsWith('#')) continue;
    if (!/^file:\/\//i.test(entry)) continue;
    try {
      const url = new URL(entry);
      if (url.protocol !== 'file:' || (url.host && url.host !== 'localhost')) continue;
      const path = decodeURIComponent(url.pathname);
      if (path.startsWith('/') && !path.includes('\0')) return path.length > 1 ? path.replace(/\/+$/, '') : path;
    } catch {
      // not a URI after all; the next line may be
    }
  }
  return null;
}

export type Destination = 'root' | 'subfolder';

/** Why the subfolder name cannot be used, or null; the native side would skip every note. */
export function subfolderProblem(name: string): string | null {
  if (name.includes('\\')) return 'The folder name cannot contain "\\".';
  if (name.split('/').some((part) => part.trim() === '..')) return 'The folder name cannot contain "..".';
  return null;
}

/** The subfolder sent to `execute_import`: the trimmed name, or null for the root. */
export function targetSubfolder(destination: Destination, name: string): string | null {
  if (destination !== 'subfolder') return null;
  return name.trim() || null;
}
