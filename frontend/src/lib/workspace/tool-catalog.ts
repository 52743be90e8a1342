// The tools of the tools panel, in their table order: the key each is stored under, the title
// of its widget menu, and the label and line the View menu lists it with.

export interface ToolEntry {
  key: string;
  /** the widget menu's title */
  title: string;
  /** the View menu's label and line */
  label: string;
  description: string;
  /** shown only beside a page unless the user says otherwise */
  editorOnly: boolean;
}

export const TOOLS: readonly ToolEntry[] = [
  { key: 'oskel', title: 'Oskel', label: 'Oskel', description: 'Local workspace reasoning', editorOnly: false },
  { key: 'tasks', title: 'Scoped Tasks', label: 'Scoped Tasks', description: 'Aggregated tasks in active scope', editorOnly: false },
  { key: 'calendar', title: 'Calendar & Deadlines', label: 'Calendar & Deadlines', description: 'Events & upcoming deadlines', editorOnly: false },
  { key: 'today_events', title: "What's on Today", label: "What's on Today", description: "Today's scheduled events", editorOnly: false },
  { key: 'upcoming_events', title: 'Upcoming Events', label: 'Upcoming Events', description: 'Upcoming scheduled events', editorOnly: false },
  { key: 'outline', title: 'Page Outline', label: 'Page Outline', description: 'Table of contents & headings', editorOnly: true },
  { key: 'columns', title: 'Columns View', label: 'Columns View', description: 'Multi-column editor layout', editorOnly: true },
  { key: 'presets', title: 'Page Blocks', label: 'Page Blocks', description: 'Reusable component blocks', editorOnly: true },
  { key: 'table', title: 'Table Tools', label: 'Table Tools', description: 'Tables & dataset tools', editorOnly: true },
];

export const TOOL_KEYS: readonly string[] = TOOLS.map((tool) => tool.key);

export const toolEntry = (key: string): ToolEntry | undefined => TOOLS.find((tool) => tool.key === key);

export const toolTitle = (key: string): string => toolEntry(key)?.title ?? 'Tool';

/** The rule a tool follows while none is stored. */
export const defaultToolRule = (key: string): string[] => (toolEntry(key)?.editorOnly ? ['editor'] : ['all']);

export const VIEW_NAMES = ['home', 'editor', 'calendar', 'tracker'] as const;
export type ToolView = (typeof VIEW_NAMES)[number] | 'other';

/**
 * The stored order repaired: each known tool once, where it was, and those it lacks (older
 * builds knew fewer) appended in table order. A reorder by index then always finds its keys.
 */
export function normaliseToolsOrder(order: readonly unknown[] | null | undefined): string[] {
  const seen = new Set<string>();
  const kept: string[] = [];
  for (const key of order ?? []) {
    if (typeof key !== 'string' || !TOOL_KEYS.includes(key) || seen.has(key)) continue;
    seen.add(key);
    kept.push(key);
  }
  return [...kept, ...TOOL_KEYS.filter((key) => !seen.has(key))];
}
