// Two places of the tools panel that the assistant's screens fill: the Oskel chat widget (tool
// key "oskel") and the scope selector in the panel's header, each loaded on first use.
import type { ScreenLoader } from '$lib/shell/screen-loader';

export const TOOL_SLOTS: Record<'OskelWidget' | 'ScopeSelector', ScreenLoader | null> = {
  /** drawn as the "oskel" widget, with the props { isWide: boolean } */
  OskelWidget: () => import('$lib/assistant/OskelChatPanel.svelte'),
  /** drawn in the header beside the View menu, without props */
  ScopeSelector: () => import('$lib/assistant/ScopeSelector.svelte'),
};
