// Reading and labelling the date texts that planner items carry: a bare "YYYY-MM-DD", a local
// date-time ("YYYY-MM-DDTHH:MM[:SS]"), an instant with a zone ("…Z", "…+02:00"), or a time of day
// with AM/PM. Every function treats an empty or missing value as no date. "Local" is the web
// view's time zone; a zone-suffixed text always denotes an instant, so its local date is the
// date of that instant here, never its first ten characters.

export type DateInput = string | Date | null | undefined;

const DAY_MS = 86_400_000;
const MONTH_ABBREVIATIONS = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sep', 'Oct', 'Nov', 'Dec'];

const BARE_DATE = /^\d{4}-\d{2}-\d{2}$/;
const LEADING_DATE = /^(\d{4})-(\d{2})-(\d{2})/;
const ZONE_SUFFIX = /\d(?:Z|[+-]\d{2}:?\d{2})$/i;
const LOCAL_DATE_TIME =
  /^(\d{4})-(\d{2})-(\d{2})(?:[T ](\d{1,2})(?::(\d{2}))?(?::(\d{2}))?(?:\.(\d+))?\s*(am|pm)?)?\s*$/i;
const MERIDIEM_TIME = /(?:^|[T\s])(\d{1,2})(?::(\d{2}))?(?::\d{2})?(?:\.\d+)?\s*(am|pm)\b/i;
const TRAILING_24H = /(?:^|[^\d])(\d{1,2}):(\d{2})(?::\d{2}(?:\.\d+)?)?$/;
const TIME_WORD = /\b\d{1,2}:\d{2}\b/;

const pad2 = (n: number) => String(n).padStart(2, '0');

function text(value: DateInput): string {
  return typeof value === 'string' ? value.trim() : '';
}

function isValidDate(value: unknown): value is Date {
  return value instanceof Date && !Number.isNaN(value.getTime());
}

/** Whether a text ends in a zone ("Z", "+HH:MM" or "+HHMM") and so names an instant. */
export function hasZoneSuffix(value: DateInput): boolean {
  return ZONE_SUFFIX.test(text(value));
}

/** A local date and time from its parts, or null when the parts do not name a real moment. */
export function localMoment(year: number, month: number, day: number, hour = 0, minute = 0, second = 0, ms = 0) {
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59) return null;
  const date = new Date(year, month - 1, day, hour, minute, second, ms);
  if (date.getFullYear() !== year || date.getMonth() !== month - 1 || date.getDate() !== day) return null;
  return date;
}

function meridiemHour(hour: number, meridiem: string | undefined): number {
  if (!meridiem) return hour;
  const pm = meridiem.toLowerCase() === 'pm';
  if (pm && hour < 12) return hour + 12;
  if (!pm && hour === 12) return 0;
  return hour;
}

export function hasTimeComponent(value: DateInput): boolean {
  const t = text(value);
  if (!t || BARE_DATE.test(t)) return false;
  return /[T\s]\d{1,2}:\d{2}/.test(t) || TIME_WORD.test(t) || MERIDIEM_TIME.test(t);
}

export function parseDateTime(value: DateInput): Date | null {
  if (value instanceof Date) return isValidDate(value) ? value : null;
  const t = text(value);
  if (!t) return null;
  if (ZONE_SUFFIX.test(t)) {
    const instant = new Date(t.replace(/([+-]\d{2})(\d{2})$/, '$1:$2'));
    return isValidDate(instant) ? instant : null;
  }
  const local = LOCAL_DATE_TIME.exec(t);
  if (local) {
    const [, y, mo, d, h, mi, s, frac, meridiem] = local;
    const hour = h === undefined ? 0 : meridiemHour(Number(h), meridiem);
    const ms = frac ? Number(frac.slice(0, 3).padEnd(3, '0')) : 0;
    return localMoment(Number(y), Number(mo), Number(d), hour, Number(mi ?? 0), Number(s ?? 0), ms);
  }
  const parsed = new Date(t);
  return isValidDate(parsed) ? parsed : null;
}

/** Local midnight of the calendar day a date text denotes (zone-suffixed: the instant's day). */
export function readLocalDay(value: DateInput): Date | null {
  if (value instanceof Date) return isValidDate(value) ? startOfDay(value) : null;
  const t = text(value);
  if (!t) return null;
  const leading = ZONE_SUFFIX.test(t) ? null : LEADING_DATE.exec(t);
  if (leading) return localMoment(Number(leading[1]), Number(leading[2]), Number(leading[3]));
  const parsed = parseDateTime(t);
  return parsed ? startOfDay(parsed) : null;
}

export function startOfDay(date: Date): Date {
  return new Date(date.getFullYear(), date.getMonth(), date.getDate());
}

/** The local calendar day `days` after the day of `date`, at the given time. */
export function addLocalDays(date: Date, days: number, hour = 0, minute = 0): Date {
  return new Date(date.getFullYear(), date.getMonth(), date.getDate() + days, hour, minute, 0, 0);
}

export function toLocalDateKey(date: Date = new Date()): string {
  return `${date.getFullYear()}-${pad2(date.getMonth() + 1)}-${pad2(date.getDate())}`;
}

export function toDateKey(value: DateInput): string {
  if (value instanceof Date) return isValidDate(value) ? toLocalDateKey(value) : '';
  const t = text(value);
  if (!t) return '';
  const day = readLocalDay(t);
  if (day) return toLocalDateKey(day);
  const leading = LEADING_DATE.exec(t);
  if (leading) return leading[0];
  return t.split('T')[0];
}

export function extractTimeOfDay(value: DateInput, fallback = '09:00'): string {
  if (value instanceof Date) return isValidDate(value) ? `${pad2(value.getHours())}:${pad2(value.getMinutes())}` : fallback;
  const t = text(value);
  if (!t || BARE_DATE.test(t)) return fallback;
  const meridiem = MERIDIEM_TIME.exec(t);
  if (meridiem) {
    const hour = meridiemHour(Number(meridiem[1]) % 24, meridiem[3]);
    return `${pad2(hour)}:${pad2(Number(meridiem[2] ?? 0))}`;
  }
  // A zone's "+02:00" is no time of day: read the instant.
  const trailing = ZONE_SUFFIX.test(t) ? null : TRAILING_24H.exec(t);
  if (trailing && Number(trailing[1]) <= 23 && Number(trailing[2]) <= 59) {
    return `${pad2(Number(trailing[1]))}:${trailing[2]}`;
  }
  if (/[T:Z]/.test(t)) {
    const parsed = parseDateTime(t);
    if (parsed) return `${pad2(parsed.getHours())}:${pad2(parsed.getMinutes())}`;
  }
  return fallback;
}

const SHORT_DATE_CACHE_LIMIT = 256;
const shortDateCache = new Map<string, string>();

function shortDate(date: Date): string {
  return date.toLocaleDateString(undefined, { day: '2-digit', month: '2-digit', year: '2-digit' });
}

export function formatShortDate(value: DateInput): string {
  if (value instanceof Date) return isValidDate(value) ? shortDate(value) : '';
  const t = text(value);
  if (!t) return '';
  const cached = shortDateCache.get(t);
  if (cached !== undefined) return cached;
  const day = readLocalDay(t);
  const formatted = day ? shortDate(day) : t;
  if (shortDateCache.size >= SHORT_DATE_CACHE_LIMIT) shortDateCache.clear();
  shortDateCache.set(t, formatted);
  return formatted;
}

function twelveHour(hour: number, minute: number): string {
  const suffix = hour >= 12 ? 'PM' : 'AM';
  const h = hour % 12 === 0 ? 12 : hour % 12;
  return `${h}:${pad2(minute)} ${suffix}`;
}

export function formatTime12h(value: DateInput): string {
  if (value instanceof Date) return isValidDate(value) ? twelveHour(value.getHours(), value.getMinutes()) : '';
  const t = text(value);
  if (!t || BARE_DATE.test(t)) return '';
  const meridiem = MERIDIEM_TIME.exec(t);
  if (meridiem) {
    let hour = Number(meridiem[1]);
    const minute = Number(meridiem[2] ?? 0);
    const pm = hour > 12 || meridiem[3].toLowerCase() === 'pm';
    hour %= 12;
    return `${hour === 0 ? 12 : hour}:${pad2(minute)} ${pm ? 'PM' : 'AM'}`;
  }
  if (ZONE_SUFFIX.test(t)) {
    const instant = parseDateTime(t);
    return instant ? twelveHour(instant.getHours(), instant.getMinutes()) : '';
  }
  const trailing = TRAILING_24H.exec(t);
  if (trailing && Number(trailing[1]) <= 23 && Number(trailing[2]) <= 59) {
    return twelveHour(Number(trailing[1]), Number(trailing[2]));
  }
  if (/[T:Z]/.test(t)) {
    const parsed = parseDateTime(t);
    if (parsed) return twelveHour(parsed.getHours(), parsed.getMinutes());
  }
  return '';
}

export function formatTimeCompact(value: DateInput): string {
  const full = formatTime12h(value);
  const match = /^(\d{1,2}):(\d{2}) (AM|PM)$/.exec(full);
  if (!match) return '';
  const suffix = match[3].toLowerCase();
  return match[2] === '00' ? `${match[1]} ${suffix}` : `${match[1]}:${match[2]} ${suffix}`;
}

export function todayTomorrowLabel(
  date: DateInput,
  time: DateInput,
  isAllDay = false,
  now: Date = new Date(),
  todayKey: string = toLocalDateKey(now),
  tomorrowKey: string = toLocalDateKey(addLocalDays(now, 1)),
): string | null {
  const key = (text(date) || date instanceof Date) ? toDateKey(date) : toDateKey(time);
  if (!key) return null;
  const word = key === todayKey ? 'Today' : key === tomorrowKey ? 'Tomorrow' : null;
  if (!word) return null;
  const compact = formatTimeCompact(time);
  return isAllDay || !compact ? `${word}, All Day` : `${word}, ${compact}`;
}

/** Whole calendar days from the local day of `now` to the local day of `date`. */
export function calendarDaysBetween(now: Date, date: Date): number {
  return Math.round((startOfDay(date).getTime() - startOfDay(now).getTime()) / DAY_MS);
}

export interface RelativeDueOptions {
  withoutTime?: boolean;
  isCompleted?: boolean;
}

export function relativeDueLabel(value: DateInput, options: RelativeDueOptions = {}, now: Date = new Date()): string {
  if (value == null || (typeof value === 'string' && !value.trim())) return '';
  const moment = parseDateTime(value);
  if (!moment) return String(value);
  const withTime = hasTimeComponent(value) || value instanceof Date;
  const suffix = withTime && !options.withoutTime ? `, ${formatTime12h(moment)}` : '';
  const days = calendarDaysBetween(now, moment);
  if (days === 0) {
    if (!options.isCompleted && withTime && moment.getTime() < now.getTime()) return 'Overdue today';
    return `Today${suffix}`;
  }
  if (days === 1) return `Tomorrow${suffix}`;
  if (days >= 2 && days <= 6) return `In ${days} days${suffix}`;
  if (days < 0) {
    const ago = -days;
    if (options.isCompleted) return ago === 1 ? `Yesterday${suffix}` : `${ago} days ago${suffix}`;
    return ago === 1 ? '1 day overdue' : `${ago} days overdue`;
  }
  const year = moment.getFullYear() !== now.getFullYear() ? `, ${moment.getFullYear()}` : '';
  return `${MONTH_ABBREVIATIONS[moment.getMonth()]} ${moment.getDate()}${year}${suffix}`;
}

export function isOverdue(value: DateInput, isCompleted = false, now: Date = new Date()): boolean {
  if (isCompleted) return false;
  const moment = parseDateTime(value);
  if (!moment) return false;
  if (hasTimeComponent(value) || value instanceof Date) return moment.getTime() < now.getTime();
  return startOfDay(moment).getTime() < startOfDay(now).getTime();
}

export function isDueWithinHour(value: DateInput, isCompleted = false, now: Date = new Date()): boolean {
  if (isCompleted || isOverdue(value, false, now)) return false;
  const moment = parseDateTime(value);
  if (!moment) return false;
  const due =
    hasTimeComponent(value) || value instanceof Date
      ? moment
      : new Date(moment.getFullYear(), moment.getMonth(), moment.getDate(), 23, 59, 59, 999);
  const ahead = due.getTime() - now.getTime();
  return ahead >= 0 && ahead <= 3_600_000;
}
