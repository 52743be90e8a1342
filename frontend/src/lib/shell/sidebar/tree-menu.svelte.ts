// The open row menu of the page tree. One menu shows at a time, whatever folder level its row
// is on, so Escape and a press on empty space close it wherever it is.

export interface OpenTreeMenu {
  path: string;
  /** the pointer's position for a right-click; none for a menu hung under the options button */
  coords: { x: number; y: number } | null;
}

class TreeMenu {
  open = $state<OpenTreeMenu | null>(null);

  show(path: string, coords: OpenTreeMenu['coords']): void {
    this.open = { path, coords };
  }

  isOpenFor(path: string): boolean {
    return this.open?.path === path;
  }

  menuCoordsFor(path: string): OpenTreeMenu['coords'] {
    return this.open?.path === path ? this.open.coords : null;
  }

  /** Closes the row's menu; another row's menu stays. */
  closeFor(path: string): void {
    if (this.open?.path === path) this.open = null;
  }

  close(): void {
    this.open = null;
  }
}

export const treeMenu = new TreeMenu();
