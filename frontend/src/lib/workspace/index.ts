// The workspace store: the one shared object of the interface, created once when the bundle
// loads. Screens reach its services by name (`workspace.tree`, `workspace.panes`, ...).
import { WorkspaceStore } from './workspace-store';

export { WorkspaceStore };

export const workspace = new WorkspaceStore();
