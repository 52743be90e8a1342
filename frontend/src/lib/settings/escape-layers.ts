// Escape in the settings dialog goes to the innermost open element that handles it (a form, a
// confirmation); the dialog closes only when none is open. Each element adds its layer while
// it is open and takes it away when it closes.
const layers: (() => void)[] = [];

/** Adds a layer; the returned function removes it. */
export function addEscapeLayer(close: () => void): () => void {
  layers.push(close);
  return () => {
    const at = layers.lastIndexOf(close);
    if (at >= 0) layers.splice(at, 1);
  };
}

/** Closes the innermost layer; false when there is none. */
export function closeInnermostLayer(): boolean {
  const close = layers.at(-1);
  if (!close) return false;
  close();
  return true;
}
