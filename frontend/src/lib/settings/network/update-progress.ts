// What one "update-download-progress" event changes in the update card: the percent when the
// server sent a length, else only the text with the bytes so far.
import { DOWNLOAD_UNITS, formatByteSize } from '../byte-size';

export interface DownloadProgressEvent {
  downloadedBytes?: number | null;
  totalBytes?: number | null;
  percent?: number | null;
}

export function downloadSize(bytes: number | null | undefined): string {
  return formatByteSize(bytes, 1, DOWNLOAD_UNITS);
}

/** The new progress (unchanged when null) and text, or null for an event that says nothing. */
export function progressStep(event: DownloadProgressEvent | null | undefined): { percent: number | null; text: string } | null {
  if (typeof event?.percent === 'number') return { percent: event.percent, text: `Downloading update: ${event.percent}%...` };
  if (typeof event?.downloadedBytes === 'number') {
    return { percent: null, text: `Downloading update: ${downloadSize(event.downloadedBytes)}...` };
  }
  return null;
}

/** "HH:MM" in local time, as the manual check's line shows when it last ran. */
export function checkedAt(date: Date): string {
  return date.toLocaleTimeString([], { hour: '2-digit', minute: '2-digit' });
}
