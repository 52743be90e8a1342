// The briefing's clock, storage and assistant in the running program.
import { kestryAPI } from '$lib/client/kestry-api';
import { workspace } from '$lib/workspace';
import type { BriefingDeps, BriefingInputs } from './briefing';
import { streamedAnswer } from './briefing-stream';

const storage = {
  getItem: (key: string) => localStorage.getItem(key),
  setItem: (key: string, value: string) => localStorage.setItem(key, value),
  removeItem: (key: string) => localStorage.removeItem(key),
  keys: () => Array.from({ length: localStorage.length }, (_, i) => localStorage.key(i)).filter((k): k is string => k !== null),
};

export const liveBriefingDeps: BriefingDeps = {
  now: () => new Date(),
  storage,
  assistantReady: () => workspace.models.enabledModels.oskel === true && workspace.models.isOskelInstalled,
  generate: (prompt, mentionedPages, timeoutMs) =>
    streamedAnswer(
      kestryAPI,
      { prompt, title: 'Welcome Dashboard', model: 'oskel', device: workspace.models.modelDevices.oskel, mentionedPages },
      timeoutMs,
    ),
};

export function liveBriefingInputs(): BriefingInputs {
  return {
    tree: workspace.tree.entries,
    recents: workspace.recents.getRecents(),
    favorites: workspace.favorites.list,
    pageStats: workspace.recents.getPageStats(),
    hourlyStats: workspace.recents.getHourlyStats(),
  };
}
