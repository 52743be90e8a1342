// Rules for the name of a new workspace folder, as the folder dialogs check and clean it.

const FORBIDDEN = ['/', '\\', ':', '*', '?', '"', '<', '>', '|'];
const FORBIDDEN_CHARACTER = /[/\\:*?"<>|]/;
const FORBIDDEN_CHARACTERS = /[/\\:*?"<>|]/g;
const RESERVED = /^(con|prn|aux|nul|com[1-9]|lpt[1-9])$/i;
const MAX_LENGTH = 255;

export type FolderNameCheck = { valid: true } | { valid: false; error: string };

export function validateFolderName(name: string | null | undefined): FolderNameCheck {
  const raw = name ?? '';
  const trimmed = raw.trim();
  if (!trimmed) return { valid: false, error: 'Workspace folder name cannot be empty.' };
  if (FORBIDDEN_CHARACTER.test(raw)) {
    return {
      valid: false,
      error: `Workspace name cannot contain any of the following characters: ${FORBIDDEN.join(' ')}`,
    };
  }
  if (trimmed === '.' || trimmed === '..') return { valid: false, error: 'Invalid folder name.' };
  if (RESERVED.test(trimmed)) return { valid: false, error: `"${trimmed}" is a reserved system folder name.` };
  if (trimmed.length > MAX_LENGTH) return { valid: false, error: 'Folder name is too long (maximum 255 characters).' };
  return { valid: true };
}

export function stripFolderNameCharacters(name: string | null | undefined): string {
  return (name ?? '').replace(FORBIDDEN_CHARACTERS, '');
}

export function sanitizeFolderName(name: string | null | undefined): string {
  return stripFolderNameCharacters(name).trim();
}
