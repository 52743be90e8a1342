// The periods of the day a Home briefing belongs to, the slot (period and day) of a moment, and
// the lead-up in which the next period's briefing is prepared.
import { addLocalDays, toLocalDateKey } from '$lib/stores/dates';

export type Period = 'morning' | 'afternoon' | 'evening' | 'late_night';

export interface Slot {
  period: Period;
  dateKey: string;
}

export function timePeriod(hour: number): Period {
  if (hour >= 5 && hour <= 11) return 'morning';
  if (hour >= 12 && hour <= 16) return 'afternoon';
  if (hour >= 17 && hour <= 21) return 'evening';
  return 'late_night';
}

/** The slot of a moment; a late night keeps the day it began on until 5 o'clock. */
export function briefingSlot(now: Date): Slot {
  const period = timePeriod(now.getHours());
  const day = period === 'late_night' && now.getHours() < 5 ? addLocalDays(now, -1) : now;
  return { period, dateKey: toLocalDateKey(day) };
}

const NEXT: Record<Period, Period> = { morning: 'afternoon', afternoon: 'evening', evening: 'late_night', late_night: 'morning' };
const LAST_HOUR: Record<Period, number> = { morning: 11, afternoon: 16, evening: 21, late_night: 4 };

/** In the last 45 minutes of a period: the slot to prepare. */
export function nextPeriodLeadUp(now: Date): Slot | null {
  const period = timePeriod(now.getHours());
  if (now.getHours() !== LAST_HOUR[period] || now.getMinutes() < 15) return null;
  const day = period === 'late_night' && now.getHours() >= 22 ? addLocalDays(now, 1) : now;
  return { period: NEXT[period], dateKey: toLocalDateKey(day) };
}

export const WELCOME_KEY = 'kestry_oskel_welcome_message';
export const PREGEN_PREFIX = 'kestry_oskel_pregen_';
export const pregenKey = (slot: Slot) => `${PREGEN_PREFIX}${slot.period}_${slot.dateKey}`;

/** The prepared keys of slots before yesterday: never loaded, never to be. */
export function staleSlotKeys(keys: readonly string[], now: Date): string[] {
  const yesterday = toLocalDateKey(addLocalDays(now, -1));
  return keys.filter((key) => {
    if (!key.startsWith(PREGEN_PREFIX)) return false;
    const dateKey = /_(\d{4}-\d{2}-\d{2})$/.exec(key)?.[1];
    return !!dateKey && dateKey < yesterday;
  });
}
