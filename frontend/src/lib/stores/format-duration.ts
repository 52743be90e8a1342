/** A duration in seconds as "45 seconds", "2 minutes" or "1m 30s". */
export function formatDuration(seconds: number): string {
  const total = Math.floor(Number.isFinite(seconds) ? seconds : 0);
  if (total <= 0) return '0 seconds';
  if (total < 60) return total === 1 ? '1 second' : `${total} seconds`;
  const minutes = Math.floor(total / 60);
  const rest = total % 60;
  if (rest === 0) return minutes === 1 ? '1 minute' : `${minutes} minutes`;
  return `${minutes}m ${rest}s`;
}
