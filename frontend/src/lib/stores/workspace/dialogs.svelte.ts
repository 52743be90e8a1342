// Temporary page titles.
import { WorkspaceState } from './state.svelte';

export abstract class WorkspaceDialogs extends WorkspaceState {
  setTemporaryTitle(pageId: string, title: string): void {
    this.temporaryTitles = { ...this.temporaryTitles, [pageId]: title };
  }

  clearTemporaryTitle(pageId: string): void {
    const { [pageId]: _dropped, ...rest } = this.temporaryTitles;
    this.temporaryTitles = rest;
  }


}
