// The browser's own context menu and developer tools stay away from the user. The boot
// document blocks the same keys before the interface mounts.

export function isDeveloperKey(event: Pick<KeyboardEvent, 'key' | 'keyCode' | 'ctrlKey' | 'metaKey' | 'shiftKey' | 'altKey'>): boolean {
  const key = (event.key ?? '').toLowerCase();
  const ctrl = event.ctrlKey || event.metaKey;
  return (
    key === 'f12' ||
    event.keyCode === 123 ||
    (ctrl && event.shiftKey && ['i', 'j', 'c', 'k'].includes(key)) ||
    (ctrl && event.altKey && ['i', 'j', 'c'].includes(key)) ||
    (ctrl && key === 'u')
  );
}

/** Blocks the context menu and the developer keys on `win`, in the capture phase. */
export function blockBrowserTools(win: Window = window): () => void {
  const menu = (event: Event) => event.preventDefault();
  const keys = (event: KeyboardEvent) => {
    if (!isDeveloperKey(event)) return;
    event.preventDefault();
    event.stopPropagation();
  };
  win.addEventListener('contextmenu', menu, true);
  win.addEventListener('keydown', keys, true);
  return () => {
    win.removeEventListener('contextmenu', menu, true);
    win.removeEventListener('keydown', keys, true);
  };
}
