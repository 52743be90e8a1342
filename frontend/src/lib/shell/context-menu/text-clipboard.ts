// The system clipboard as the application menu uses it: plain text, through the page's
// clipboard interface, which the desktop shell opens to our own page.

export interface TextClipboard {
  readText(): Promise<string>;
  writeText(text: string): Promise<void>;
}

export function systemClipboard(): TextClipboard | null {
  return typeof navigator !== 'undefined' && navigator.clipboard ? navigator.clipboard : null;
}

/** Writes `text`; answers false when the clipboard refused it. */
export async function writeClipboard(clipboard: TextClipboard | null, text: string): Promise<boolean> {
  if (!clipboard) return false;
  try {
    await clipboard.writeText(text);
    return true;
  } catch {
    return false;
  }
}

/** The clipboard's text, or null when it cannot be read. */
export async function readClipboard(clipboard: TextClipboard | null): Promise<string | null> {
  if (!clipboard) return null;
  try {
    return await clipboard.readText();
  } catch {
    return null;
  }
}
