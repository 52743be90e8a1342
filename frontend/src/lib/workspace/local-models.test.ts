import { beforeEach, describe, expect, it } from 'vitest';
import { LocalModels, sanitizeCachedAiStatus } from './local-models.svelte';

beforeEach(() => localStorage.clear());

describe('local models', () => {
  it('counts a cached persona as installed only with a real file size', () => {
    expect(
      sanitizeCachedAiStatus({ oskelAvailable: true, oskelSizeBytes: 512, tovalAvailable: true, tovalSizeBytes: 4096 }),
    ).toEqual({ oskelAvailable: false, tovalAvailable: true, tovalSizeBytes: 4096, networkProhibited: false });
  });

  it('derives the installed personas', () => {
    const models = new LocalModels();
    models.aiStatus = { oskelAvailable: true, tovalAvailable: true, networkProhibited: false };
    models.enabledModels = { ...models.enabledModels, toval: false };
    expect([models.isOskelInstalled, models.isTovalInstalled, models.canUseLocalAi]).toEqual([true, false, true]);
  });
});
