// The page editors on screen, each under its view's element: the application menu runs the
// commands of the editor under the pointer, so that they go through its history and marks.
import type { Editor } from '@tiptap/core';

interface Mounted {
  pane: () => string;
  editor: () => Editor | null;
}

const mounted = new Map<Element, Mounted>();

const live = (entry: Mounted | undefined): Editor | null => {
  const editor = entry?.editor() ?? null;
  return editor && !editor.isDestroyed ? editor : null;
};

/** Adds the editor of one view (created later than the view, hence the getter); answers its removal. */
export function registerMountedEditor(root: Element, pane: () => string, editor: () => Editor | null): () => void {
  const entry = { pane, editor };
  mounted.set(root, entry);
  return () => {
    if (mounted.get(root) === entry) mounted.delete(root);
  };
}

/** The editor whose view holds `target`. */
export function editorUnder(target: Node | null): Editor | null {
  if (!target) return null;
  for (const [root, entry] of mounted) if (root.contains(target)) return live(entry);
  return null;
}

/** The editor shown in the pane `pane`. */
export function editorOfPane(pane: string): Editor | null {
  for (const entry of mounted.values()) if (entry.pane() === pane) return live(entry);
  return null;
}
