/**
 * Validation of the name typed into a note's title field. The name becomes the last part of the
 * page's path, so a "/" or "\" would move the note into another folder: such names are refused.
 */

export interface TitleCheck {
  /** the folder of the note ("" at the top level) */
  folder: string;
  /** the note's current name, without ".md" */
  currentName: string;
  /** whether an item of that name exists in the folder (the tree view's `doesItemExistAtLevel`) */
  exists: (folder: string, name: string) => boolean;
}

export const SEPARATOR_MESSAGE = 'A name cannot contain "/" or "\\"';

const withoutMd = (name: string) => name.replace(/\.md$/i, '');

/** The message to show for an entered name, or null when it may be used (an empty entry restores the name). */
export function validateNoteTitle(entered: string, check: TitleCheck): string | null {
  const name = entered.trim();
  if (name === '') return null;
  if (/[/\\]/.test(name)) return SEPARATOR_MESSAGE;
  const changed = withoutMd(name).toLowerCase() !== check.currentName.toLowerCase();
  if (changed && check.exists(check.folder, withoutMd(name))) return `"${name}" already exists at this level`;
  return null;
}
