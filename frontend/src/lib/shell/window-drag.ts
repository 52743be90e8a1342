// The window has no native frame: a primary-button press in a region marked
// `data-kestry-drag-region` (outside its controls) moves the window.
import { kestryAPI } from '$lib/client/kestry-api';

const CONTROLS = 'button, a, input, textarea, select, [contenteditable="true"], [data-kestry-no-drag]';

export function installWindowDrag(win: Window = window): () => void {
  const down = (event: PointerEvent) => {
    if (event.button !== 0 || !(event.target instanceof Element)) return;
    const region = event.target.closest('[data-kestry-drag-region]');
    if (!region || event.target.closest(CONTROLS)) return;
    event.preventDefault();
    void kestryAPI.startWindowDrag();
  };
  win.addEventListener('pointerdown', down);
  return () => win.removeEventListener('pointerdown', down);
}
