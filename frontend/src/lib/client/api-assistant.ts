// The assistant: generation as a stream of events, tools, model files and status.
import { invoke, listenNative, messageProperty, type Unsubscribe } from './bridge';
import { loggedOrReject, orFallback, quietly } from './call';
import { unavailableAiStatus } from './fallbacks';
import type { AiModelStatus, AppConfig } from './types';

type TokenEvent = {
  token?: string;
  done?: boolean;
  error?: string;
  cancelled?: boolean;
  timeout?: boolean;
  requestId?: unknown;
};

export interface StreamOptions {
  /** stops listening: the stream then finishes without calling back */
  signal?: AbortSignal;
}

// Streams that are listening now. One abort stops every job of the native side, so a caller
// that gives up on its own stream aborts only when no other one is running.
let runningStreams = 0;
export const streamsRunning = () => runningStreams;

/** A fresh identity for one generation; the native side echoes it in that job's events. */
function newRequestId(): string {
  const bytes = new Uint8Array(12);
  crypto.getRandomValues(bytes);
  return `req_${Date.now().toString(36)}_${Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('')}`;
}

/** Whether an event belongs to the job `id`: events of another job are dropped, untagged ones kept. */
const isOwnEvent = (event: unknown, id: string) => {
  const tagged = event && typeof event === 'object' ? (event as TokenEvent).requestId : undefined;
  return tagged === undefined || tagged === null || tagged === id;
};

/**
 * Starts a generation and delivers its text as it streams; answers the request id it sent.
 * Both events are subscribed before the command is sent, and only this job's events are read;
 * the stream finishes once, on the first of a final "ai:token", "ai-stream-done", a failure or
 * the signal, and then unsubscribes.
 */
async function generateStream(
  payload: Record<string, unknown>,
  onToken?: (token: string) => void,
  onDone?: () => void,
  onError?: (error: Error) => void,
  options: StreamOptions = {},
): Promise<string> {
  const requestId = newRequestId();
  const subscriptions: Unsubscribe[] = [];
  let finished = false;
  runningStreams++;
  const finish = (error?: string, quiet = false) => {
    if (finished) return;
    finished = true;
    runningStreams--;
    options.signal?.removeEventListener('abort', stop);
    for (const unsubscribe of subscriptions.splice(0)) unsubscribe();
    if (quiet) return;
    if (error === undefined) onDone?.();
    else onError?.(new Error(error));
  };
  const stop = () => finish(undefined, true);
  if (options.signal?.aborted) {
    stop();
    return requestId;
  }
  options.signal?.addEventListener('abort', stop);
  const keep = (unsubscribe: Unsubscribe) => {
    if (finished) unsubscribe();
    else subscriptions.push(unsubscribe);
  };
  try {
    keep(
      await listenNative('ai:token', (event) => {
        if (finished || !isOwnEvent(event, requestId)) return;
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
        if (finished || !isOwnEvent(event, requestId)) return;
        const error = (event as TokenEvent | null)?.error;
        finish(error ? String(error) : undefined);
      }),
    );
    if (!finished) await invoke('ai_generate', { payload: { ...payload, requestId } });
  } catch (error) {
    finish(messageProperty(error) ?? 'AI generation failed');
  }
  return requestId;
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
  streamsRunning,
  executeWorkspaceTool: (tool: string, parameters: Record<string, unknown> = {}) =>
    loggedOrReject<unknown>('execute_workspace_tool', { tool, parameters }, 'Workspace tool execution error:'),
  abortStream: () => quietly('ai_abort', undefined),
  debugLog: (message: string, data?: unknown) => quietly('ai_debug_log', { message, data: data ?? null }),
};
