// The line under a reminder's title: "Today at 3:00 PM", "Tomorrow", "May 3 at 9:30 AM".
import { addLocalDays, formatTime12h, hasTimeComponent, parseDateTime, toLocalDateKey } from '$lib/stores/dates';

export function reminderDueText(time: string | null | undefined, date: string | null | undefined, now = new Date()): string {
  const timeText = (time ?? '').trim();
  const dateText = (date ?? '').trim();
  if (!timeText && !dateText) return '';
  const withTime = hasTimeComponent(timeText) || hasTimeComponent(dateText);

  const combined = dateText && timeText && !/[T-]/.test(timeText) ? `${dateText}T${timeText}` : timeText || dateText;
  const moment = parseDateTime(combined) ?? parseDateTime(timeText) ?? parseDateTime(dateText);

  if (moment) {
    const key = toLocalDateKey(moment);
    const day =
      key === toLocalDateKey(now)
        ? 'Today'
        : key === toLocalDateKey(addLocalDays(now, 1))
          ? 'Tomorrow'
          : null;
    const monthDay = moment.toLocaleDateString(undefined, { month: 'short', day: 'numeric' });
    if (!withTime) return day ?? (dateText || monthDay);
    return `${day ?? monthDay} at ${formatTime12h(moment)}`;
  }
  const formatted = formatTime12h(timeText);
  if (formatted) return dateText ? `${dateText} at ${formatted}` : `Today at ${formatted}`;
  return timeText || dateText;
}
