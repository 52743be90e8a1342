// The settings dialog's tabs, in display order, and the names other parts of the program use
// to open one of them.
import type { IconName } from '$lib/theme/icons/Icon.svelte';

export type SettingsTabId = 'general' | 'editor-workspace' | 'network-ai' | 'privacy-security' | 'about-support';

export const SETTINGS_TABS: readonly { id: SettingsTabId; label: string; icon: IconName }[] = [
  { id: 'general', label: 'General', icon: 'settings' },
  { id: 'editor-workspace', label: 'Editor & Workspace', icon: 'page' },
  { id: 'network-ai', label: 'Network & AI', icon: 'globe' },
  { id: 'privacy-security', label: 'Privacy & Security', icon: 'shield' },
  { id: 'about-support', label: 'Support & Tips', icon: 'help' },
];

const ALIASES: Record<string, SettingsTabId> = {
  productivity: 'editor-workspace',
  editor: 'editor-workspace',
  spellcheck: 'editor-workspace',
  tags: 'editor-workspace',
  security: 'privacy-security',
  privacy: 'privacy-security',
  network: 'network-ai',
  ai: 'network-ai',
  help: 'about-support',
  support: 'about-support',
  about: 'about-support',
};

/** The tab a requested id opens; an id that names no tab opens General. */
export function settingsTabFor(requested: string | null | undefined): SettingsTabId {
  const id = (requested ?? '').toLowerCase();
  const mapped = ALIASES[id] ?? id;
  return SETTINGS_TABS.some((tab) => tab.id === mapped) ? (mapped as SettingsTabId) : 'general';
}
