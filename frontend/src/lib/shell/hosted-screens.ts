// The screens and dialogs the main frame hosts, each loaded on first use. A screen that is not
// part of the build yet has no loader: the frame shows its named region in its place (top-level
// screens) or nothing (dialogs).
import type { Component } from 'svelte';

// Screens take props of their own (or none); the host passes what the frame gives it.
// eslint-disable-next-line @typescript-eslint/no-explicit-any
export type ScreenLoader = () => Promise<{ default: Component<any> }>;

export const TOP_LEVEL_SCREENS: Record<'LockScreen' | 'OnboardingModal' | 'UninitializedWorkspaceModal', ScreenLoader | null> = {
  LockScreen: null,
  OnboardingModal: null,
  UninitializedWorkspaceModal: () => import('$lib/dialogs/UninitializedWorkspaceModal.svelte'),
};

export const LAYOUT_REGIONS: Record<'Sidebar' | 'TabsHeader' | 'PaneTree' | 'ToolsPanel', ScreenLoader | null> = {
  Sidebar: () => import('./sidebar/LeftSidebar.svelte'),
  TabsHeader: () => import('./tabs/TabsHeader.svelte'),
  // The panes with placeholders for the views that come later; the split view replaces it.
  PaneTree: () => import('./panes/PaneArea.svelte'),
  ToolsPanel: null,
};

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
