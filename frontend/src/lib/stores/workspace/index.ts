// The workspace store: the one shared state object of the interface, created once when the
// bundle loads. Its layers, from the bottom: state and derived members, sidebars and tools,
// dialogs, the tree as the sidebar sees it, favourites, recents, the assistant scope, tags,
// planner caches, panes and tabs, note content and saving, pages and folders, workspace
// folders, the start-up life cycle, and onboarding and settings.
import { WorkspaceSettings } from './settings.svelte';

export class WorkspaceStore extends WorkspaceSettings {}

export const workspace = new WorkspaceStore();

export { DEFAULT_TAG_ITEMS } from '../presets';
export {
  cleanWorkspaceSelectedPath,
  ensureWorkspaceSubfolder,
  getPageNameFromPath,
  normalizeVaultPath,
  normalizeWorkspacePath,
} from '$lib/workspace/paths';
