// The rules of the compact select and the date and time pickers: which option is chosen, how
// a date or a time is read and shown, the month grid, and where a panel opens.
import { readLocalDay, toLocalDateKey } from '$lib/stores/dates';

// ---- Select ----

export interface SelectOption {
  id?: string | number;
  value?: string | number;
  label?: string;
  color?: string;
  icon?: string;
  description?: string;
}

export const optionKey = (option: SelectOption) =>
  option.id !== undefined ? String(option.id) : option.value !== undefined ? String(option.value) : (option.label ?? '');

export function selectedOption(options: readonly SelectOption[], value: string | number | null | undefined) {
  const wanted = String(value ?? '').toLowerCase();
  return options.find((option) => optionKey(option).toLowerCase() === wanted);
}

// ---- Panels ----

/** A panel under its button: left-aligned, or ending at the button's right edge when asked or when it would leave the window. */
export function panelPosition(
  button: { left: number; right: number; bottom: number },
  panelWidth: number,
  align: 'left' | 'right',
  viewWidth: number,
  margin = 12,
): { left: number; top: number } {
  let left = button.left;
  if (align === 'right' || left + panelWidth > viewWidth - margin) left = button.right - panelWidth;
  return { left: Math.max(margin, left), top: button.bottom + 4 };
}

/** A width class such as "w-56" in pixels (digits × 4); 192 when it has no digits. */
export function widthFromClass(widthClass: string | null | undefined): number {
  const digits = /(\d+)/.exec(widthClass ?? '');
  return digits ? Number(digits[1]) * 4 : 192;
}

// ---- Dates ----

export const MONTHS = ['January', 'February', 'March', 'April', 'May', 'June', 'July', 'August', 'September', 'October', 'November', 'December'];
export const WEEKDAYS = ['Su', 'Mo', 'Tu', 'We', 'Th', 'Fr', 'Sa'];

export function parseDateValue(value: string | null | undefined): Date | null {
  if (!value) return null;
  if (/^\d{4}-\d{2}-\d{2}$/.test(value)) return readLocalDay(value);
  const parsed = new Date(value);
  if (!Number.isNaN(parsed.getTime())) return new Date(parsed.getFullYear(), parsed.getMonth(), parsed.getDate());
  const [y, m, d] = value.split('T')[0].split('-').map(Number);
  return Number.isFinite(y) && Number.isFinite(m) && Number.isFinite(d) ? new Date(y, m - 1, d) : null;
}

const sameDay = (a: Date, b: Date) =>
  a.getFullYear() === b.getFullYear() && a.getMonth() === b.getMonth() && a.getDate() === b.getDate();

export function dateButtonLabel(value: string | null | undefined, compact: boolean, placeholder: string, now = new Date()): string {
  if (!value) return placeholder;
  const date = parseDateValue(value);
  if (!date) return value;
  const short = MONTHS[date.getMonth()].slice(0, 3);
  const tomorrow = new Date(now.getFullYear(), now.getMonth(), now.getDate() + 1);
  if (sameDay(date, now)) return compact ? 'Today' : `Today (${short} ${date.getDate()})`;
  if (sameDay(date, tomorrow)) return compact ? 'Tomorrow' : `Tomorrow (${short} ${date.getDate()})`;
  if (compact) return `${date.getDate()} ${short}`;
  if (date.getFullYear() === now.getFullYear()) return `${short} ${date.getDate()}`;
  return `${short} ${date.getDate()}, ${date.getFullYear()}`;
}

export interface DayCell {
  key: string;
  day: number;
  inMonth: boolean;
}

/** The month's grid from Sunday: trailing days before, leading days after, 35 cells or 42 when needed. */
export function monthGrid(year: number, month: number): DayCell[] {
  const first = new Date(year, month, 1);
  const offset = first.getDay();
  const days = new Date(year, month + 1, 0).getDate();
  const count = offset + days > 35 ? 42 : 35;
  return Array.from({ length: count }, (_, i) => {
    const date = new Date(year, month, 1 - offset + i);
    return { key: toLocalDateKey(date), day: date.getDate(), inMonth: date.getMonth() === month };
  });
}

export const datePreset = (days: number, now = new Date()) =>
  toLocalDateKey(new Date(now.getFullYear(), now.getMonth(), now.getDate() + days));

// ---- Times ----

export interface TimeParts {
  hour: number;
  minute: number;
  period: 'AM' | 'PM';
}

const DEFAULT_TIME: TimeParts = { hour: 10, minute: 0, period: 'AM' };

export function parseTimeValue(value: string | null | undefined): TimeParts {
  if (!value) return { ...DEFAULT_TIME };
  const twelve = /(\d{1,2})(?::(\d{2}))?\s*(am|pm)/i.exec(value);
  if (twelve) {
    let hour = Number(twelve[1]);
    let period = twelve[3].toUpperCase() as 'AM' | 'PM';
    if (hour > 12) {
      hour -= 12;
      period = 'PM';
    }
    if (hour === 0) hour = 12;
    return { hour, minute: Math.min(Number(twelve[2] ?? 0), 59), period };
  }
  const clock = /(\d{1,2}):(\d{2})/.exec(value.includes('T') ? value.slice(value.indexOf('T') + 1) : value);
  if (!clock) return { ...DEFAULT_TIME };
  const h = Number(clock[1]);
  const minute = Math.min(Number(clock[2]), 59);
  if (h >= 12) return { hour: h === 12 ? 12 : h - 12, minute, period: 'PM' };
  return { hour: h === 0 ? 12 : h, minute, period: 'AM' };
}

const two = (n: number) => String(n).padStart(2, '0');

export function formatTimeValue(parts: TimeParts, format: string): string {
  if (format === '24h') {
    const hour = parts.period === 'PM' ? (parts.hour < 12 ? parts.hour + 12 : 12) : parts.hour === 12 ? 0 : parts.hour;
    return `${two(hour)}:${two(parts.minute)}`;
  }
  return `${parts.hour}:${two(parts.minute)} ${parts.period}`;
}

export const stepHour = (hour: number, delta: 1 | -1) => (delta === 1 ? (hour >= 12 ? 1 : hour + 1) : hour <= 1 ? 12 : hour - 1);

export function stepMinute(minute: number, delta: 1 | -1): number {
  const next = minute + delta * 5;
  if (next >= 60) return 0;
  if (next < 0) return 55;
  return next;
}
