// Closing a floating panel: a mouse press outside its own elements, or Escape.

export function useOutsideClose(
  isOpen: () => boolean,
  elements: () => Array<Element | null | undefined>,
  close: () => void,
): void {
  $effect(() => {
    if (!isOpen()) return;
    const press = (event: MouseEvent) => {
      const target = event.target as Node | null;
      if (elements().some((element) => element?.contains(target))) return;
      close();
    };
    const key = (event: KeyboardEvent) => {
      if (event.key === 'Escape') close();
    };
    document.addEventListener('mousedown', press, true);
    window.addEventListener('keydown', key);
    return () => {
      document.removeEventListener('mousedown', press, true);
      window.removeEventListener('keydown', key);
    };
  });
}
