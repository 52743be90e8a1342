// Whether the omnisearch is open and in which lens; the omnisearch dialog reads and closes it.
export type OmnisearchLens = 'all' | 'commands' | 'in_page' | string;

class OmnisearchState {
  isOpen = $state(false);
  lens = $state<OmnisearchLens>('all');

  open(lens: OmnisearchLens = 'all'): void {
    this.lens = lens;
    this.isOpen = true;
  }

  close(): void {
    this.isOpen = false;
  }

  toggle(): void {
    if (this.isOpen) this.close();
    else this.open();
  }
}

export const omnisearch = new OmnisearchState();
