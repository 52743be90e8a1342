// The command client: the one object through which the interface calls every native command
// and subscribes to every event. Each method fixes what a failure turns into (a fallback value,
// a logged resolve, a rejection), so callers can rely on one contract per method. It keeps no
// state beyond the flush hook of the workspace store.
import { appApi } from './api-app';
import { assistantApi } from './api-assistant';
import { eventsApi } from './api-events';
import { plannerApi } from './api-planner';
import { servicesApi } from './api-services';
import { settingsApi } from './api-settings';
import { vaultApi } from './api-vault';
import { workspaceApi } from './api-workspace';

export const kestryAPI = {
  ...workspaceApi,
  ...settingsApi,
  ...plannerApi,
  ...vaultApi,
  ...assistantApi,
  ...servicesApi,
  ...appApi,
  ...eventsApi,
};

export type KestryApi = typeof kestryAPI;

if (typeof window !== 'undefined') window.kestryAPI = kestryAPI;
