// Reading the new-page preferences from local storage when the store is created. Each value is
// checked for its shape; anything unreadable is skipped and the default stays.
import { readStored } from '../storage';
import type { WorkspaceState } from './state.svelte';

export function loadStoredPreferences(state: WorkspaceState): void {
  const location = readStored('kestry_new_page_location');
  state.newPageLocation =
    location === 'root' || location === 'active_folder' || location === 'specific_folder' ? location : 'active_folder';
  const specificFolder = readStored('kestry_new_page_specific_folder');
  if (specificFolder) state.newPageSpecificFolder = specificFolder;
}
