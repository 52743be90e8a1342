// The deadline popover's fields for a stored value, the value its "Save" stores, and the
// short label of a stored value in the list.
import { formatTime12h, hasTimeComponent, readLocalDay, toDateKey } from '$lib/stores/dates';

const DATE_PART = /^\d+-\d+-\d+$/;

export function deadlineFields(value: string | null | undefined, today: string): { date: string; time: string; noTime: boolean } {
  if (!value) return { date: today, time: '', noTime: true };
  if (!DATE_PART.test(value.split('T')[0])) return { date: value, time: '', noTime: true };
  const timed = hasTimeComponent(value);
  return { date: toDateKey(value), time: timed ? formatTime12h(value) : '', noTime: !timed };
}

/** The 24-hour "HH:MM:SS" of a typed time ("9:05 pm", "17:30"), or the text when it reads neither. */
function clockTime(text: string): string {
  const t = text.trim();
  const meridiem = /^(\d{1,2}):(\d{2})\s*(am|pm)$/i.exec(t);
  if (meridiem) {
    let hour = Number(meridiem[1]) % 12;
    if (meridiem[3].toLowerCase() === 'pm') hour += 12;
    return `${String(hour).padStart(2, '0')}:${meridiem[2]}:00`;
  }
  return t.length === 5 ? `${t}:00` : t;
}

export function deadlineValue(date: string, time: string, noTime: boolean): string | null {
  if (!date) return null;
  if (noTime || !time.trim()) return date;
  return `${date}T${clockTime(time)}`;
}

export function deadlineLabel(value: string | null | undefined): string {
  if (!value) return '';
  if (!DATE_PART.test(value.split('T')[0])) return value;
  const day = readLocalDay(value);
  if (!day) return value;
  const text = day.toLocaleDateString('en-US', { month: 'short', day: 'numeric' });
  return hasTimeComponent(value) ? `${text}, ${formatTime12h(value)}` : text;
}
