// Whether the omnisearch is open and in which lens; the omnisearch dialog reads and closes it.
// While the frame cannot load that dialog, opening answers false and changes nothing.
import { workspace } from '$lib/workspace';

export type OmnisearchLens = 'all' | 'commands' | 'in_page' | string;

export class OmnisearchState {
  isOpen = $state(false);
  lens = $state<OmnisearchLens>('all');

  constructor(private readonly canOpen: () => boolean) {}

  open(lens: OmnisearchLens = 'all'): boolean {
    if (!this.canOpen()) return false;
    this.lens = lens;
    this.isOpen = true;
    return true;
  }

  close(): void {
    this.isOpen = false;
  }

  toggle(): boolean {
    if (!this.isOpen) return this.open();
    this.close();
    return true;
  }
}

export const omnisearch = new OmnisearchState(() => workspace.dialogs.canOpen('OmnisearchModal'));
