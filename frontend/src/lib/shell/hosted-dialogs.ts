// The dialogs the main frame hosts, each loaded on first use. A dialog that is not part of the
// build yet has no loader: nothing shows in its place, and the sidebar leaves out what opens it.
import type { ScreenLoader } from './screen-loader';

export const HOSTED_DIALOGS: Record<
  | 'PrintExportModal'
  | 'ImageLibraryModal'
  | 'SettingsModal'
  | 'ImporterModal'
  | 'FeedbackModal'
  | 'CreateWorkspaceModal'
  | 'TaskDetailsModal'
  | 'EventDetailsModal'
  | 'AppContextMenu'
  | 'OmnisearchModal',
  ScreenLoader | null
> = {
  PrintExportModal: null,
  ImageLibraryModal: null,
  SettingsModal: null,
  ImporterModal: null,
  FeedbackModal: null,
  CreateWorkspaceModal: () => import('$lib/dialogs/CreateWorkspaceModal.svelte'),
  TaskDetailsModal: null,
  EventDetailsModal: null,
  AppContextMenu: null,
  OmnisearchModal: null,
};
