// The assistant: generation as a stream of events, tools, model files and status.
import { invoke, listenNative, messageProperty, type Unsubscribe } from './bridge';
import { loggedOrReject, orFallback, quietly } from './call';
import { unavailableAiStatus } from './fallbacks';
import type { AiModelStatus, AppConfig } from './types';

type TokenEvent = { token?: string; done?: boolean; error?: string; cancelled?: boolean; timeout?: boolean };

/**
 * Starts a generation and delivers its text as it streams. Both events are subscribed before the command
 * is sent; the stream finishes once, on the first of a final "ai:token", "ai-stream-done" or a
 * failure, and then unsubscribes.
 */
async function generateStream(
  payload: Record<string, unknown>,
  onToken?: (token: string) => void,
  onDone?: () => void,
  onError?: (error: Error) => void,
): Promise<void> {
  const subscriptions: Unsubscribe[] = [];
  let finished = false;
  const finish = (error?: string) => {
    if (finished) return;
    finished = true;
    for (const unsubscribe of subscriptions.splice(0)) unsubscribe();
    if (error === undefined) onDone?.();
    else onError?.(new Error(error));
  };
  const keep = (unsubscribe: Unsubscribe) => {
    if (finished) unsubscribe();
    else subscriptions.push(unsubscribe);
  };
  try {
    keep(
      await listenNative('ai:token', (event) => {
        if (typeof event === 'string') {
          onToken?.(event);
          return;
        }
        const update = (event ?? {}) as TokenEvent;
        if (update.done === true) finish(update.error ? String(update.error) : undefined);
        else if (typeof update.token === 'string' && update.token) onToken?.(update.token);
      }),
    );
    keep(
      await listenNative('ai-stream-done', (event) => {
        const error = (event as TokenEvent | null)?.error;
        finish(error ? String(error) : undefined);
      }),
    );
    await invoke('ai_generate', { payload });
  } catch (error) {
    finish(messageProperty(error) ?? 'AI generation failed');
  }
}

export const assistantApi = {
  getAiStatus: () => orFallback<AiModelStatus>('get_ai_status', undefined, unavailableAiStatus()),
  getHardwareProfile: () => orFallback<Record<string, unknown> | null>('get_hardware_profile', undefined, null),
  downloadModelFile: (modelId: string, allowOnboardingOverride = false) =>
    loggedOrReject<void>('download_model_file', { modelId, allowOnboardingOverride }, 'Error downloading model file:'),
  cancelModelDownload: (modelId?: string | null) =>
    quietly('cancel_model_download', { modelId: modelId ?? null }, 'Error cancelling model download:'),
  initializeAiModelContext: (modelId: string, force = false) =>
    quietly('initialize_ai_model_context', { modelId, force }, 'Error initializing AI model context:'),
  deleteModelFile: (modelId: string) =>
    loggedOrReject<void>('delete_model_file', { modelId }, 'Error deleting model file:'),
  /** Reads the stored devices and saves them with this persona's; failures reject. */
  setModelDevice: async (persona: string, device: string) => {
    try {
      const settings = await invoke<AppConfig>('get_settings');
      const modelDevices = { oskel: 'auto', toval: 'auto', ...(settings?.modelDevices ?? {}), [persona]: device };
      await invoke('save_settings', { settings: { modelDevices } });
    } catch (error) {
      console.error(`Error saving ${persona} compute device preference:`, error);
      throw error;
    }
  },
  generateStream,
  executeWorkspaceTool: (tool: string, parameters: Record<string, unknown> = {}) =>
    loggedOrReject<unknown>('execute_workspace_tool', { tool, parameters }, 'Workspace tool execution error:'),
  abortStream: () => quietly('ai_abort', undefined),
  debugLog: (message: string, data?: unknown) => quietly('ai_debug_log', { message, data: data ?? null }),
};
