// An entity's dates in local time: the edit form's fields, what a commit stores, the card's edge.
import { extractTimeOfDay, hasTimeComponent, isDueWithinHour, isOverdue, relativeDueLabel, toDateKey } from '$lib/stores/dates';
import { parseQuickAddDate } from '$lib/stores/quick-add';
import type { EntityAttrs, EntityType } from '../format/entity-elements';
import { DEFAULT_TITLE } from '../schema/entity-planner';

export interface EntityFormValues {
  entityType: EntityType;
  title: string;
  /** the pill's typed date, or the card's YYYY-MM-DD */
  date: string;
  /** the card's HH:MM */
  time: string;
  description: string;
  /** false when the pill's date field still shows the stored date's label */
  dateEdited: boolean;
}

/** The form's fields for a stored date, read in local time (a "…Z" date is not a day off). */
export function formDates(date: string, now: Date = new Date()): { dateText: string; dayText: string; timeText: string } {
  if (!date) return { dateText: '', dayText: '', timeText: '' };
  return {
    dateText: relativeDueLabel(date, {}, now),
    dayText: toDateKey(date),
    timeText: hasTimeComponent(date) ? extractTimeOfDay(date, '') : '',
  };
}

/** The pill's date: typed text through the quick-add parser; an empty event date is the next 09:00. */
function pillDate(values: EntityFormValues, stored: string, now: Date): string {
  if (!values.dateEdited && (stored || values.entityType === 'task')) return stored;
  const typed = values.date.trim();
  if (!typed && values.entityType === 'task') return '';
  return parseQuickAddDate(typed, now, values.entityType);
}

/**
 * The card's date: none, the bare day, or the local day and time as an ISO instant. Fields
 * left as they were opened keep the stored text, which they show without its seconds and
 * which may be written in another form.
 */
function cardDate(values: EntityFormValues, stored: string): string {
  const shown = formDates(stored);
  if (values.date.trim() === shown.dayText && values.time.trim() === shown.timeText) return stored;
  const day = values.date.trim();
  if (!day) return '';
  const time = values.time.trim();
  if (!time) return day;
  const at = new Date(`${day}T${time}`);
  return Number.isNaN(at.getTime()) ? day : at.toISOString();
}

/** The node's attributes after a commit. */
export function committedAttrs(before: EntityAttrs, values: EntityFormValues, block: boolean, now: Date = new Date()): EntityAttrs {
  const next: EntityAttrs = {
    ...before,
    entityType: values.entityType,
    title: values.title.trim() || DEFAULT_TITLE[values.entityType],
    date: block ? cardDate(values, before.date) : pillDate(values, before.date, now),
  };
  if (block) next.description = values.description.trim();
  return next;
}

/** The card's edge: done, overdue, due within the hour, open, or an event. */
export function cardStatus(a: EntityAttrs, now: Date = new Date()): string {
  if (a.entityType === 'event') return 'event';
  if (a.completed) return 'done';
  if (a.date && isOverdue(a.date, false, now)) return 'overdue';
  if (a.date && isDueWithinHour(a.date, false, now)) return 'due-soon';
  return 'active';
}

