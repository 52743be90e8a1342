// Temporary page titles and the theme.
import { setMode } from 'mode-watcher';
import { WorkspaceState } from './state.svelte';

export abstract class WorkspaceDialogs extends WorkspaceState {
  setTemporaryTitle(pageId: string, title: string): void {
    this.temporaryTitles = { ...this.temporaryTitles, [pageId]: title };
  }

  clearTemporaryTitle(pageId: string): void {
    const { [pageId]: _dropped, ...rest } = this.temporaryTitles;
    this.temporaryTitles = rest;
  }

  /** Switches the stored theme mode between light and dark, from the theme now shown. */
  toggleTheme(): void {
    setMode(this.theme === 'dark' ? 'light' : 'dark');
  }

  applyTheme(): void {
    if (typeof document === 'undefined') return;
    document.documentElement.classList.toggle('dark', this.theme === 'dark');
  }
}
