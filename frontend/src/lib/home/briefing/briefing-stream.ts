// The assistant's answer for a briefing: one stream, read to its end within a time limit. At the
// limit the briefing stops listening; it stops the job itself only when no other stream is
// running, because the native side's abort ends every job at once.
import type { StreamOptions } from '$lib/client/api-assistant';

export interface StreamClient {
  generateStream(
    payload: Record<string, unknown>,
    onToken?: (token: string) => void,
    onDone?: () => void,
    onError?: (error: Error) => void,
    options?: StreamOptions,
  ): Promise<string>;
  streamsRunning(): number;
  abortStream(): Promise<void>;
}

/** The whole trimmed answer, or null on an error or after `timeoutMs`. */
export function streamedAnswer(client: StreamClient, payload: Record<string, unknown>, timeoutMs: number): Promise<string | null> {
  return new Promise((resolve) => {
    const stop = new AbortController();
    let text = '';
    let settled = false;
    const settle = (answer: string | null) => {
      if (settled) return;
      settled = true;
      clearTimeout(timer);
      resolve(answer);
    };
    const timer = setTimeout(() => {
      stop.abort();
      if (client.streamsRunning() === 0) void client.abortStream().catch(() => {});
      settle(null);
    }, timeoutMs);
    void client
      .generateStream(
        payload,
        (token) => (text += token),
        () => settle(text.trim()),
        () => settle(null),
        { signal: stop.signal },
      )
      .catch(() => settle(null));
  });
}
