// The screens and layout regions the main frame hosts, each loaded on first use. A screen that
// is not part of the build yet has no loader: the frame shows its named region in its place.
// The hosted dialogs have a module of their own (hosted-dialogs.ts); the frame registers those
// it can load with the store, which the callers that open them ask.
import type { ScreenLoader } from './screen-loader';

export const TOP_LEVEL_SCREENS: Record<'LockScreen' | 'OnboardingModal' | 'UninitializedWorkspaceModal', ScreenLoader | null> = {
  LockScreen: () => import('$lib/security/LockScreen.svelte'),
  OnboardingModal: () => import('$lib/dialogs/onboarding/OnboardingModal.svelte'),
  UninitializedWorkspaceModal: () => import('$lib/dialogs/UninitializedWorkspaceModal.svelte'),
};

export const LAYOUT_REGIONS: Record<'Sidebar' | 'TabsHeader' | 'PaneTree' | 'ToolsPanel', ScreenLoader | null> = {
  Sidebar: () => import('./sidebar/LeftSidebar.svelte'),
  TabsHeader: () => import('./tabs/TabsHeader.svelte'),
  // The panes with placeholders for the views that come later; the split view replaces it.
  PaneTree: () => import('./panes/PaneArea.svelte'),
  ToolsPanel: () => import('$lib/tools/ToolsPanel.svelte'),
};
