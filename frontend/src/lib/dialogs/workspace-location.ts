// What the two workspace folder dialogs share: the default parent folder, the checks before
// creating, and the texts of failures.
import { errorText } from '$lib/client/bridge';
import { kestryAPI } from '$lib/client/kestry-api';
import { validateFolderName } from '$lib/stores/folder-names';

/** The default parent folder; `fromWorkspacePath` also tries the default workspace's own parent. */
export async function defaultParentDirectory(fromWorkspacePath: boolean): Promise<string> {
  try {
    const parent = await kestryAPI.getDefaultParentDirectory();
    if (parent || !fromWorkspacePath) return parent || 'Documents';
    const path = await kestryAPI.getDefaultWorkspacePath();
    const cut = Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
    return cut >= 0 ? path.slice(0, cut) : 'Documents';
  } catch {
    return 'Documents';
  }
}

/** Why the dialog cannot create yet, or null. */
export function createProblem(parent: string, name: string): string | null {
  const check = validateFolderName(name);
  if (!check.valid) return check.error || 'Please enter a valid workspace name.';
  if (!parent.trim()) return 'Please select a parent directory.';
  return null;
}

/** A failure's text for the dialog: the command's own text, else the dialog's sentence. */
export function failureText(error: unknown, fallback: string): string {
  const text = error == null ? '' : errorText(error);
  return text || fallback;
}

/** The folder picker for the parent folder: the chosen folder, or the text of a failure. */
export async function browseParentDirectory(current: string): Promise<{ parent?: string; error?: string }> {
  try {
    const chosen = await kestryAPI.selectParentDirectory(current || undefined);
    return chosen ? { parent: chosen } : {};
  } catch (failure) {
    return { error: failureText(failure, 'Failed to select parent directory.') };
  }
}
