// The workspace store's services, each with the state it owns, and what is left to move: the
// folder prompt and where new pages go. Fields are reactive, so a screen that reads one is
// redrawn when it changes.
import { Favorites } from '$lib/favorites/favorites.svelte';
import { Notes } from '$lib/notes/notes.svelte';
import { Panes } from '$lib/panes/panes.svelte';
import { PlannerCaches } from '$lib/planner/planner-caches.svelte';
import { Recents } from '$lib/recents/recents.svelte';
import { AssistantScope } from '$lib/scope/scope.svelte';
import { Tags } from '$lib/tags/tags.svelte';
import type { NewPageLocation } from './tree-view.svelte';
import { TreeView } from '$lib/tree/tree-view.svelte';
import { readStored } from '../storage';
import { loadStoredPreferences } from './stored-preferences';
import { HostedDialogs } from '$lib/workspace/dialogs.svelte';
import { PanelLayout } from '$lib/workspace/layout.svelte';
import { LocalModels } from '$lib/workspace/local-models.svelte';
import { WorkspaceSession } from '$lib/workspace/session.svelte';
import { AppSettings } from '$lib/workspace/settings.svelte';
import { VaultSecurity } from '$lib/workspace/vault-security.svelte';

export abstract class WorkspaceState {
  // Reached from lower layers, built by higher ones: reloading the tree and giving up a
  // workspace whose folder is gone.
  abstract refreshTree(): Promise<void>;
  abstract handleWorkspaceMissing(path?: string | null): void;

  // Services, created before the members derived from them.
  readonly session = new WorkspaceSession();
  readonly layout = new PanelLayout();
  readonly dialogs = new HostedDialogs();
  readonly security = new VaultSecurity();
  readonly models = new LocalModels();
  readonly settings = new AppSettings(this.session);
  readonly tree: TreeView = new TreeView({
    tagMatches: () => this.tags.filterMatches,
    keepsOpenFolders: () => this.panes.startupBehavior !== 'home',
  });
  readonly favorites = new Favorites(this.session, this.tree);
  readonly recents = new Recents(this.session);
  readonly scope = new AssistantScope(() => this.panes.primaryPagePath());
  readonly tags: Tags = new Tags(this.tree, this.scope, () => this.notes.documents);
  readonly notes: Notes = new Notes(this.session, this.recents, {
    onSaved: () => this.tags.refreshAfterSave(),
    onWorkspaceMissing: (path) => this.handleWorkspaceMissing(path),
  });
  readonly planner = new PlannerCaches(this.tags, () => this.panes.primaryPagePath());
  readonly panes: Panes = new Panes(this.tree, this.recents, this.scope, {
    loadNoteContent: (id) => this.notes.loadNoteContent(id),
    temporaryTitle: (path) => this.notes.temporaryTitles[path],
    hidesTitle: () => this.security.isLocked || this.dialogs.showUninitializedModal || this.session.isLoading,
  });

  // The folder prompt
  uninitializedPath = $state('');
  uninitializedContext = $state<'startup' | 'change'>('startup');

  isInitializing = false;
  isInitialized = false;

  // Onboarding
  hasCompletedOnboarding = $state(readStored('kestry_has_completed_onboarding') === 'true');

  // Where new pages go
  newPageLocation = $state<NewPageLocation>('active_folder');
  newPageSpecificFolder = $state('');

  constructor() {
    loadStoredPreferences(this);
  }


}
