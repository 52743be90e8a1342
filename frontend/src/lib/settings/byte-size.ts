// Sizes on disk: powers of 1024, at most two decimals. The storage group stops at gigabytes;
// the model cards go on to terabytes.
const STORAGE_UNITS = ['B', 'KB', 'MB', 'GB'];
const MODEL_UNITS = [...STORAGE_UNITS, 'TB'];

function formatIn(bytes: number, units: readonly string[]): string {
  if (!Number.isFinite(bytes) || bytes <= 0) return '0 B';
  const exponent = Math.min(Math.floor(Math.log(bytes) / Math.log(1024)), units.length - 1);
  const value = Number((bytes / 1024 ** exponent).toFixed(2));
  return `${value} ${units[exponent]}`;
}

export function formatByteSize(bytes: number): string {
  return formatIn(bytes, STORAGE_UNITS);
}

export function formatModelSize(bytes: number | null | undefined): string {
  return formatIn(bytes ?? 0, MODEL_UNITS);
}
