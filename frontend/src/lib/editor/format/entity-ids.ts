export type EntityPrefix = 'task' | 'ev';

function randomBase36(length: number): string {
  let out = '';
  for (let i = 0; i < length; i++) out += Math.floor(Math.random() * 36).toString(36);
  return out;
}

/** Id of a planner entity created in the editor: prefix, Unix milliseconds, 5 random characters. */
export function makeEntityId(prefix: EntityPrefix): string {
  return `${prefix}_${Date.now()}_${randomBase36(5)}`;
}

/** Id of an entity shell that has no planner item yet (written by shortcodes and the assistant). */
export function makeDraftEntityId(prefix: EntityPrefix): string {
  return `draft_${makeEntityId(prefix)}`;
}
