// Changes to the workspace's calendars from the Calendars menu: each is made in the store's
// list at once, then sent; a refused one is taken back. Answers whether it was stored.
import { kestryAPI } from '$lib/client/kestry-api';
import type { PlannerCaches } from '$lib/planner/planner-caches.svelte';
import type { Item } from '$lib/planner/planner-filters';

type Calendars = Pick<PlannerCaches, 'calendars'>;

async function changeCalendar(planner: Calendars, id: string, change: Item, log: string): Promise<boolean> {
  const before = planner.calendars;
  planner.calendars = before.map((c) => (c.id === id ? { ...c, ...change } : c));
  if (await kestryAPI.updateCalendar({ id, ...change })) return true;
  console.error(log, id);
  planner.calendars = before;
  return false;
}

export const setCalendarVisible = (planner: Calendars, id: string, isVisible: boolean) =>
  changeCalendar(planner, id, { isVisible }, 'Failed to toggle calendar visibility:');

export const setCalendarColour = (planner: Calendars, id: string, color: string) =>
  changeCalendar(planner, id, { color }, 'Failed to update calendar color:');

export function renameCalendar(planner: Calendars, id: string, name: string): Promise<boolean> {
  const trimmed = name.trim();
  if (!trimmed) return Promise.resolve(false);
  return changeCalendar(planner, id, { name: trimmed }, 'Failed to rename calendar:');
}

export async function createCalendar(planner: Calendars, name: string, color: string): Promise<boolean> {
  const trimmed = name.trim();
  if (!trimmed) return false;
  const created = await kestryAPI.createCalendar({ name: trimmed, color, isVisible: true });
  if (!created) {
    console.error('Failed to create calendar:', trimmed);
    return false;
  }
  planner.calendars = [...planner.calendars, created];
  return true;
}

/** The default calendar always stays. */
export async function deleteCalendar(planner: Calendars, id: string): Promise<boolean> {
  if (id === 'default') return false;
  if (!(await kestryAPI.deleteCalendar(id))) {
    console.error('Failed to delete calendar:', id);
    return false;
  }
  planner.calendars = planner.calendars.filter((c) => c.id !== id);
  return true;
}
