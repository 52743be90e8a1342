// What a user types in a quick-add date field ("tomorrow 9am", "fri arvo", "in 2 weeks",
// "3/14") turned into an instant, returned as UTC ISO text. Dates are formed in local time.
import { addLocalDays, localMoment } from './dates';

const TIME_WORDS: Array<[RegExp, number, number]> = [
  [/\b(?:morning|morn)\b/gi, 9, 0],
  [/\b(?:noon|midday)\b/gi, 12, 0],
  [/\b(?:afternoon|arvo)\b/gi, 14, 0],
  [/\b(?:evening|eve)\b/gi, 18, 0],
  [/\b(?:tonight|night)\b/gi, 20, 0],
  [/\b(?:eod|end of day|cob|close of business)\b/gi, 17, 0],
  [/\bmidnight\b/gi, 23, 59],
];

// The three explicit time forms, in the order they are tried.
const MERIDIEM_TIME = /(?:\bat\s+|@\s*)?\b(\d{1,2})(?::(\d{2}))?\s*(am|pm)\b/gi;
const AT_TIME = /(?:\bat\s+|@\s*)(\d{1,2})(?::(\d{2}))?\b/gi;
const BARE_TIME = /\b(\d{1,2}):(\d{2})\b/g;

const WEEKDAYS = ['sunday', 'monday', 'tuesday', 'wednesday', 'thursday', 'friday', 'saturday'];
const MONTHS = [
  'january', 'february', 'march', 'april', 'may', 'june',
  'july', 'august', 'september', 'october', 'november', 'december',
];
const WEEKDAY_PATTERN = WEEKDAYS.map((d) => `${d}|${d.slice(0, 3)}`).join('|');
const MONTH_PATTERN = MONTHS.map((m) => `${m}|${m.slice(0, 3)}`).join('|');

const IN_DURATION = /^in\s+(\d+)\s*(h|hr|hrs|hour|hours|m|min|mins|minute|minutes)$/i;
const FULL_ISO = /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}(?::\d{2}(?:\.\d+)?)?(?:Z|[+-]\d{2}:?\d{2})?$/i;
const IN_DAYS = /^in\s+(\d+)\s+(day|days|week|weeks)$/i;
const WEEKEND = /^(?:this\s+)?weekend$/i;
const WEEKDAY = new RegExp(`^(?:(?:this|next|coming)\\s+)?(${WEEKDAY_PATTERN})$`, 'i');
const MONTH_DAY = new RegExp(`^(${MONTH_PATTERN})\\s+(\\d{1,2})(?:st|nd|rd|th)?(?:,?\\s+(\\d{4}))?$`, 'i');
const DAY_MONTH = new RegExp(`^(\\d{1,2})(?:st|nd|rd|th)?\\s+(${MONTH_PATTERN})(?:,?\\s+(\\d{4}))?$`, 'i');
const YEAR_MONTH_DAY = /^(\d{4})-(\d{1,2})-(\d{1,2})$/;
const NUMERIC_DATE = /^(\d{1,2})[/-](\d{1,2})(?:[/-](\d{2,4}))?$/;

const THIRTY_DAYS_MS = 720 * 3_600_000;

interface TimeOfDay {
  hour: number;
  minute: number;
}

function meridiemHour(hour: number, meridiem: string): number {
  const pm = meridiem.toLowerCase() === 'pm';
  if (pm && hour < 12) return hour + 12;
  if (!pm && hour === 12) return 0;
  return hour;
}

function validTime(hour: number, minute: number): TimeOfDay | null {
  return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 ? { hour, minute } : null;
}

function firstMatch(pattern: RegExp, input: string): RegExpExecArray | null {
  pattern.lastIndex = 0;
  const match = pattern.exec(input);
  pattern.lastIndex = 0;
  return match;
}

function explicitTime(input: string): TimeOfDay | null {
  const meridiem = firstMatch(MERIDIEM_TIME, input);
  if (meridiem) return validTime(meridiemHour(Number(meridiem[1]), meridiem[3]), Number(meridiem[2] ?? 0));
  const at = firstMatch(AT_TIME, input);
  if (at) return validTime(Number(at[1]), Number(at[2] ?? 0));
  const bare = firstMatch(BARE_TIME, input);
  if (bare) return validTime(Number(bare[1]), Number(bare[2]));
  return null;
}

function timeWord(input: string): TimeOfDay | null {
  for (const [pattern, hour, minute] of TIME_WORDS) {
    if (firstMatch(pattern, input)) return { hour, minute };
  }
  return null;
}

/** The text left once every time and time word is taken out ("tomorrow at noon" -> "tomorrow"). */
function dateRest(input: string): string {
  let rest = input.replace(MERIDIEM_TIME, ' ').replace(AT_TIME, ' ').replace(BARE_TIME, ' ');
  for (const [pattern] of TIME_WORDS) rest = rest.replace(pattern, ' ');
  // An "at" or "@" whose time was a word stays behind on its own.
  return rest
    .replace(/(?:^|\s)(?:at|@)(?=\s|$)/gi, ' ')
    .replace(/\s+/g, ' ')
    .trim();
}

function monthIndex(name: string): number {
  const lower = name.toLowerCase();
  return MONTHS.findIndex((m) => m === lower || m.slice(0, 3) === lower);
}

function monthDay(rest: string, now: Date, time: TimeOfDay): Date | null {
  let match = MONTH_DAY.exec(rest);
  let month: number;
  let day: number;
  let year: string | undefined;
  if (match) {
    [month, day, year] = [monthIndex(match[1]), Number(match[2]), match[3]];
  } else {
    match = DAY_MONTH.exec(rest);
    if (!match) return null;
    [month, day, year] = [monthIndex(match[2]), Number(match[1]), match[3]];
  }
  if (year) return localMoment(Number(year), month + 1, day, time.hour, time.minute);
  const thisYear = localMoment(now.getFullYear(), month + 1, day, time.hour, time.minute);
  if (thisYear && now.getTime() - thisYear.getTime() > THIRTY_DAYS_MS) {
    return localMoment(now.getFullYear() + 1, month + 1, day, time.hour, time.minute);
  }
  return thisYear;
}

function numericDate(rest: string, now: Date, time: TimeOfDay): Date | null {
  const ymd = YEAR_MONTH_DAY.exec(rest);
  if (ymd) return localMoment(Number(ymd[1]), Number(ymd[2]), Number(ymd[3]), time.hour, time.minute);
  const numeric = NUMERIC_DATE.exec(rest);
  if (!numeric) return null;
  const a = Number(numeric[1]);
  const b = Number(numeric[2]);
  let year = numeric[3] ? Number(numeric[3]) : now.getFullYear();
  if (year < 100) year += 2000;
  const [day, month] = a <= 12 && b > 12 ? [b, a] : [a, b];
  return localMoment(year, month, day, time.hour, time.minute);
}

/** The day offset that a relative phrase names, or null. */
function relativeDays(rest: string, now: Date): number | null {
  const lower = rest.toLowerCase();
  if (lower === 'tomorrow' || lower === 'tmrw' || lower === 'tmw') return 1;
  if (lower === 'yesterday') return -1;
  if (lower === 'next week') return 7;
  const inDays = IN_DAYS.exec(rest);
  if (inDays) return Number(inDays[1]) * (inDays[2].toLowerCase().startsWith('week') ? 7 : 1);
  if (WEEKEND.test(rest)) {
    const days = 6 - now.getDay();
    return days <= 0 ? days + 7 : days;
  }
  const weekday = WEEKDAY.exec(rest);
  if (weekday) {
    const name = weekday[1].toLowerCase();
    const target = WEEKDAYS.findIndex((d) => d === name || d.slice(0, 3) === name);
    const days = target - now.getDay();
    return days <= 0 ? days + 7 : days;
  }
  return null;
}

export type QuickAddKind = 'task' | 'event' | string;

export function parseQuickAddDate(input: string | null | undefined, now: Date = new Date(), kind: QuickAddKind = 'task'): string {
  const defaultHour = kind === 'task' ? 17 : 9;
  const raw = (input ?? '').trim();
  if (!raw) {
    const today = addLocalDays(now, 0, defaultHour);
    return (today.getTime() > now.getTime() ? today : addLocalDays(now, 1, defaultHour)).toISOString();
  }
  if (FULL_ISO.test(raw)) {
    const instant = new Date(raw.replace(/([+-]\d{2})(\d{2})$/, '$1:$2'));
    if (!Number.isNaN(instant.getTime())) return instant.toISOString();
  }
  const duration = IN_DURATION.exec(raw);
  if (duration) {
    const n = Number(duration[1]);
    const hours = duration[2].toLowerCase().startsWith('h');
    const moment = new Date(now.getTime() + n * (hours ? 3_600_000 : 60_000));
    moment.setSeconds(0, 0);
    return moment.toISOString();
  }

  const found = explicitTime(raw) ?? timeWord(raw);
  const time = found ?? { hour: defaultHour, minute: 0 };
  const rest = dateRest(raw);

  if (rest === '' || rest.toLowerCase() === 'today') {
    const today = addLocalDays(now, 0, time.hour, time.minute);
    if (rest === '' && today.getTime() <= now.getTime()) return addLocalDays(now, 1, time.hour, time.minute).toISOString();
    return today.toISOString();
  }
  const offset = relativeDays(rest, now);
  if (offset !== null) return addLocalDays(now, offset, time.hour, time.minute).toISOString();
  const dated = monthDay(rest, now, time) ?? numericDate(rest, now, time);
  if (dated) return dated.toISOString();

  const general = new Date(raw);
  if (!Number.isNaN(general.getTime())) {
    if (!found) general.setHours(defaultHour, 0, 0, 0);
    return general.toISOString();
  }
  return addLocalDays(now, 1, time.hour, time.minute).toISOString();
}
