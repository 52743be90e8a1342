// Sizes on disk as the storage group shows them: powers of 1024, at most two decimals.
const UNITS = ['B', 'KB', 'MB', 'GB'];

export function formatByteSize(bytes: number): string {
  if (!Number.isFinite(bytes) || bytes <= 0) return '0 B';
  const exponent = Math.min(Math.floor(Math.log(bytes) / Math.log(1024)), UNITS.length - 1);
  const value = Number((bytes / 1024 ** exponent).toFixed(2));
  return `${value} ${UNITS[exponent]}`;
}
