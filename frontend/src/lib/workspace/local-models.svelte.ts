// The local AI models: which are switched on, on which device each persona runs, and what the
// native side last reported as installed (kept in local storage, so the interface knows before
// it answers). The settings are mirrored to the native configuration.
import { kestryAPI } from '$lib/client/kestry-api';
import type { AiModelStatus, AppConfig } from '$lib/client/types';
import { isPlainObject, readStoredJson, writeStoredJson } from '$lib/stores/storage';

const PERSONA_MIN_BYTES = 1024;

/** A cached model status counts a persona as installed only when its file has a real size. */
export function sanitizeCachedAiStatus(value: unknown): AiModelStatus | null {
  if (typeof value !== 'object' || value === null || Array.isArray(value)) return null;
  const status = { ...(value as Record<string, unknown>) } as AiModelStatus;
  for (const persona of ['oskel', 'toval'] as const) {
    const size = status[`${persona}SizeBytes`];
    const available = status[`${persona}Available`] === true && typeof size === 'number' && size > PERSONA_MIN_BYTES;
    status[`${persona}Available`] = available;
    if (!available) delete status[`${persona}SizeBytes`];
  }
  status.networkProhibited = status.networkProhibited === true;
  return status;
}

export function modelDevice(value: unknown): string {
  return value === 'gpu' || value === 'cpu' ? value : 'auto';
}

export class LocalModels {
  enabledModels = $state<Record<string, boolean>>({
    oskel: true,
    toval: true,
    'whisper-local': true,
    'embedding-local': true,
  });
  modelDevices = $state<Record<string, string>>({ oskel: 'auto', toval: 'auto' });
  aiStatus = $state<AiModelStatus>({ oskelAvailable: false, tovalAvailable: false, networkProhibited: false });

  readonly isOskelInstalled = $derived(this.aiStatus.oskelAvailable === true && this.enabledModels.oskel !== false);
  readonly isTovalInstalled = $derived(this.aiStatus.tovalAvailable === true && this.enabledModels.toval !== false);
  readonly hasBothModelsInstalled = $derived(this.isOskelInstalled && this.isTovalInstalled);
  readonly canUseLocalAi = $derived(this.isOskelInstalled || this.isTovalInstalled);

  constructor() {
    const enabledModels = readStoredJson('kestry_enabled_models');
    if (isPlainObject(enabledModels)) this.enabledModels = enabledModels as Record<string, boolean>;
    const devices = readStoredJson('kestry_model_devices');
    if (isPlainObject(devices)) {
      for (const persona of ['oskel', 'toval']) {
        const device = devices[persona];
        if (device === 'gpu' || device === 'cpu' || device === 'auto') this.modelDevices[persona] = device;
      }
    }
  }

  /** The status the last run reported, until the native side answers this time. */
  takeCachedStatus(): void {
    const cached = sanitizeCachedAiStatus(readStoredJson('kestry_ai_status_cache'));
    if (cached) this.aiStatus = cached;
  }

  /** The models part of the native configuration, as start-up reads it. */
  applySettings(settings: AppConfig): void {
    if (isPlainObject(settings.enabledModels)) this.enabledModels = { ...this.enabledModels, ...settings.enabledModels };
    if (isPlainObject(settings.modelDevices)) {
      this.modelDevices = { oskel: modelDevice(settings.modelDevices.oskel), toval: modelDevice(settings.modelDevices.toval) };
    }
  }

  /** Switches models on or off in memory; the caller saves the settings. */
  enable(models: Record<string, boolean>): void {
    this.enabledModels = { ...this.enabledModels, ...models };
  }

  toggleModel(modelId: string, enabled: boolean): void {
    this.enabledModels = { ...this.enabledModels, [modelId]: enabled };
    writeStoredJson('kestry_enabled_models', this.enabledModels);
    void kestryAPI.saveSettings({ enabledModels: this.enabledModels });
  }

  async setModelDevice(persona: string, device: string): Promise<void> {
    this.modelDevices = { ...this.modelDevices, [persona]: device };
    writeStoredJson('kestry_model_devices', this.modelDevices);
    await kestryAPI.setModelDevice(persona, device);
  }

  async refreshAiStatus(): Promise<AiModelStatus | null> {
    try {
      const status = await kestryAPI.getAiStatus();
      this.aiStatus = status;
      writeStoredJson('kestry_ai_status_cache', status);
      if (isPlainObject(status.modelDevices)) {
        this.modelDevices = { oskel: modelDevice(status.modelDevices.oskel), toval: modelDevice(status.modelDevices.toval) };
      }
      if (status.tovalAvailable) void kestryAPI.initializeAiModelContext('toval', false);
      if (status.oskelAvailable) void kestryAPI.initializeAiModelContext('oskel', false);
      return status;
    } catch (error) {
      console.error('Error refreshing AI status:', error);
      return null;
    }
  }
}
