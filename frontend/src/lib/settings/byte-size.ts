// Sizes as the settings groups show them: powers of 1024, trailing zeros dropped. The storage
// group keeps two decimals up to GB; the update group one decimal up to TB; the model cards two
// decimals up to TB.
const STORAGE_UNITS = ['B', 'KB', 'MB', 'GB'];
export const DOWNLOAD_UNITS = ['B', 'KB', 'MB', 'GB', 'TB'];

export function formatByteSize(bytes: number | null | undefined, decimals = 2, units = STORAGE_UNITS): string {
  if (typeof bytes !== 'number' || !Number.isFinite(bytes) || bytes <= 0) return '0 B';
  const exponent = Math.max(0, Math.min(Math.floor(Math.log(bytes) / Math.log(1024)), units.length - 1));
  const value = Number((bytes / 1024 ** exponent).toFixed(decimals));
  return `${value} ${units[exponent]}`;
}

export function formatModelSize(bytes: number | null | undefined): string {
  return formatByteSize(bytes, 2, DOWNLOAD_UNITS);
}
