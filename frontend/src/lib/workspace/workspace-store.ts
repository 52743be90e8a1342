// The composition root of the workspace store: every service, created once, each given the
// services and callbacks it depends on. A callback stands in where two services need each other
// (the panes show the tree, the tree asks the panes whether open folders are kept); it is only
// called once everything is built.
import { Favorites } from '$lib/favorites/favorites.svelte';
import { Notes } from '$lib/notes/notes.svelte';
import { NewPagePlacement } from '$lib/pages/new-page-placement.svelte';
import { Pages } from '$lib/pages/pages';
import { Panes } from '$lib/panes/panes.svelte';
import { PlannerCaches } from '$lib/planner/planner-caches.svelte';
import { Recents } from '$lib/recents/recents.svelte';
import { AssistantScope } from '$lib/scope/scope.svelte';
import { Tags } from '$lib/tags/tags.svelte';
import { TreeView } from '$lib/tree/tree-view.svelte';
import { HostedDialogs } from './dialogs.svelte';
import { PanelLayout } from './layout.svelte';
import { WorkspaceLifecycle } from './lifecycle';
import { LocalModels } from './local-models.svelte';
import { Onboarding } from './onboarding.svelte';
import { WorkspaceSession } from './session.svelte';
import { AppSettings } from './settings.svelte';
import { VaultSecurity } from './vault-security.svelte';
import { WorkspaceFolders } from './workspace-folders.svelte';

export class WorkspaceStore {
  readonly session = new WorkspaceSession();
  readonly layout = new PanelLayout();
  readonly dialogs = new HostedDialogs();
  readonly security: VaultSecurity = new VaultSecurity({
    // An opened vault shows its workspace: loaded with the loading state shown meanwhile.
    loadWorkspace: async () => {
      this.session.isLoading = true;
      try {
        await this.lifecycle.loadWorkspaceData();
      } finally {
        this.session.isLoading = false;
      }
    },
  });
  readonly models = new LocalModels();
  readonly settings = new AppSettings(this.session);

  readonly tree: TreeView = new TreeView({
    tagMatches: () => this.tags.filterMatches,
    keepsOpenFolders: () => this.panes.startupBehavior !== 'home',
  });
  readonly favorites = new Favorites(this.session, this.tree);
  readonly recents = new Recents(this.session);
  readonly scope: AssistantScope = new AssistantScope(() => this.panes.primaryPagePath());
  readonly tags: Tags = new Tags(this.tree, this.scope, () => this.notes.documents);
  readonly notes: Notes = new Notes(this.session, this.recents, {
    onSaved: () => this.tags.refreshAfterSave(),
    onWorkspaceMissing: (path) => this.lifecycle.handleWorkspaceMissing(path),
  });
  readonly planner = new PlannerCaches(this.tags, () => this.panes.primaryPagePath());
  readonly panes: Panes = new Panes(this.tree, this.recents, this.scope, {
    loadNoteContent: (id) => this.notes.loadNoteContent(id),
    temporaryTitle: (path) => this.notes.temporaryTitles[path],
    hidesTitle: () =>
      this.security.isLocked || this.dialogs.showOnboarding || this.folders.showUninitializedModal || this.session.isLoading,
  });

  readonly newPages = new NewPagePlacement(this.tree, () => this.panes.primaryPagePath());
  readonly pages = new Pages({
    session: this.session,
    tree: this.tree,
    notes: this.notes,
    panes: this.panes,
    recents: this.recents,
    favorites: this.favorites,
    newPages: this.newPages,
    planner: this.planner,
  });
  readonly folders: WorkspaceFolders = new WorkspaceFolders({
    session: this.session,
    dialogs: this.dialogs,
    settings: this.settings,
    notes: this.notes,
    panes: this.panes,
    tree: this.tree,
    favorites: this.favorites,
    pages: this.pages,
    planner: this.planner,
  });
  readonly onboarding: Onboarding = new Onboarding(
    { session: this.session, dialogs: this.dialogs, settings: this.settings, models: this.models, security: this.security },
    {
      refreshTree: () => this.pages.refreshTree(),
      loadWorkspaceData: () => this.lifecycle.loadWorkspaceData(),
      goHome: () => this.panes.goHome(),
    },
  );
  readonly lifecycle: WorkspaceLifecycle = new WorkspaceLifecycle({
    session: this.session,
    security: this.security,
    models: this.models,
    settings: this.settings,
    dialogs: this.dialogs,
    onboarding: this.onboarding,
    folders: this.folders,
    favorites: this.favorites,
    tree: this.tree,
    pages: this.pages,
    panes: this.panes,
    notes: this.notes,
    recents: this.recents,
    planner: this.planner,
  });
}
