// The dialogs the main frame hosts, each loaded on first use. A dialog that is not part of the
// build yet has no loader: the frame does not register it, so the store refuses to open it and
// whatever opens it is drawn disabled.
import type { HostedDialogName } from '$lib/workspace/dialogs.svelte';
import type { ScreenLoader } from './screen-loader';

export const HOSTED_DIALOGS: Record<HostedDialogName | 'AppContextMenu', ScreenLoader | null> = {
  PrintExportModal: () => import('$lib/dialogs/print/PrintExportModal.svelte'),
  ImageLibraryModal: () => import('$lib/dialogs/image-library/ImageLibraryModal.svelte'),
  SettingsModal: () => import('$lib/settings/SettingsModal.svelte'),
  ImporterModal: () => import('$lib/dialogs/importer/ImporterModal.svelte'),
  FeedbackModal: () => import('$lib/dialogs/feedback/FeedbackModal.svelte'),
  CreateWorkspaceModal: () => import('$lib/dialogs/CreateWorkspaceModal.svelte'),
  TaskDetailsModal: () => import('$lib/planner/TaskDetailsModal.svelte'),
  EventDetailsModal: () => import('$lib/planner/EventDetailsModal.svelte'),
  AppContextMenu: () => import('./context-menu/AppContextMenu.svelte'),
  OmnisearchModal: () => import('./OmnisearchModal.svelte'),
};

/** The names the main frame registers with the store: those it has a loader for. */
export const LOADABLE_DIALOGS = Object.entries(HOSTED_DIALOGS)
  .filter(([, loader]) => loader !== null)
  .map(([name]) => name);
