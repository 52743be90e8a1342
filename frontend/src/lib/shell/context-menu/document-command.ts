// The document's own editing commands; answers false where the engine has none or refuses one.
export function documentCommand(name: string, value?: string): boolean {
  if (typeof document.execCommand !== 'function') return false;
  try {
    return document.execCommand(name, false, value);
  } catch {
    return false;
  }
}
