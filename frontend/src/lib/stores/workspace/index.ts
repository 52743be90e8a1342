// The workspace store: the one shared state object of the interface, created once when the
// bundle loads. Its layers, from the bottom: state and derived members, layout, dialogs,
// content (favourites, planner caches, note hooks) and the start-up life cycle.
import { WorkspaceLifecycle } from './lifecycle.svelte';

export class WorkspaceStore extends WorkspaceLifecycle {}

export const workspace = new WorkspaceStore();

export { DEFAULT_TAG_ITEMS } from '../presets';
export {
  cleanWorkspaceSelectedPath,
  ensureWorkspaceSubfolder,
  getPageNameFromPath,
  normalizeVaultPath,
  normalizeWorkspacePath,
} from './paths';
