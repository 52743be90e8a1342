// The named colour presets of tags and calendars, the priority and status presets of planner
// items and the default tags of a new workspace. The CSS side of each (custom properties and
// classes) lives in the theme's presets stylesheet under the same ids.

export interface ColorPreset {
  id: string;
  name: string;
  label: string;
  light: string;
  dark: string;
  cssVar: string;
  badgeClass: string;
  bgClass: string;
  borderClass: string;
  textClass: string;
  dotClass: string;
}

function colorPreset(id: string, name: string, label: string, light: string, dark: string): ColorPreset {
  return {
    id,
    name,
    label,
    light,
    dark,
    cssVar: `var(--preset-${id})`,
    badgeClass: `badge-preset-${id}`,
    bgClass: `bg-preset-${id}`,
    borderClass: `border-preset-${id}`,
    textClass: `text-preset-${id}`,
    dotClass: `dot-preset-${id}`,
  };
}

export const COLOR_PRESETS: readonly ColorPreset[] = [
  colorPreset('burgundy', 'Burgundy', 'Kestry Burgundy', '#7A2048', '#E55285'),
  colorPreset('oxford', 'Oxford', 'Oxford Blue', '#2A4974', '#93C5FD'),
  colorPreset('sage', 'Sage', 'Sage Green', '#5C7365', '#8AA897'),
  colorPreset('ochre', 'Ochre', 'Amber Ochre', '#AF7A36', '#D8A057'),
  colorPreset('terracotta', 'Terracotta', 'Terracotta', '#A25847', '#D97E69'),
  colorPreset('plum', 'Plum', 'Deep Plum', '#6B4E6A', '#B287AF'),
  colorPreset('teal', 'Teal', 'Scholarly Teal', '#3D6E72', '#6CAFB2'),
  colorPreset('copper', 'Copper', 'Aged Copper', '#995932', '#DC8455'),
  colorPreset('forest', 'Forest', 'Forest Pine', '#3F5E4E', '#6D9C84'),
  colorPreset('lavender', 'Lavender', 'Muted Lavender', '#635B7E', '#9E93C5'),
  colorPreset('slate', 'Slate', 'Charcoal Slate', '#5A6877', '#8B9DAF'),
  colorPreset('amber', 'Amber', 'Warm Amber', '#966832', '#D79A52'),
];

/** The twelve light colours in preset order (the hashed tag colours). */
export const PRESET_LIGHT_COLORS: readonly string[] = COLOR_PRESETS.map((p) => p.light);

export const COLOR_SWATCHES = COLOR_PRESETS.map((p) => ({ name: p.label, hex: p.light, id: p.id }));

const presetIndex = new Map<string, ColorPreset>();
for (const preset of COLOR_PRESETS) {
  for (const key of [preset.id, preset.name, preset.light, preset.dark]) presetIndex.set(key.toLowerCase(), preset);
}

export function colorPresetFor(value: string | null | undefined): ColorPreset | undefined {
  return value ? presetIndex.get(value.trim().toLowerCase()) : undefined;
}

export interface PlannerPreset {
  id: string;
  name: string;
  label: string;
  colorName?: string;
  light: string;
  dark: string;
  cssVar: string;
  badgeClass: string;
  bgClass: string;
  borderClass: string;
  textClass: string;
  dotClass: string;
  accentClass?: string;
}

function plannerPreset(kind: 'priority' | 'status', id: string, name: string, label: string, light: string, dark: string, colorName?: string): PlannerPreset {
  return {
    id,
    name,
    label,
    colorName,
    light,
    dark,
    cssVar: `var(--${kind}-${id})`,
    badgeClass: `badge-${kind}-${id}`,
    bgClass: `bg-${kind}-${id}`,
    borderClass: `border-${kind}-${id}`,
    textClass: `text-${kind}-${id}`,
    dotClass: `dot-${kind}-${id}`,
    accentClass: kind === 'priority' ? `accent-priority-${id}` : undefined,
  };
}

export const PRIORITY_PRESETS = {
  urgent: plannerPreset('priority', 'urgent', 'urgent', 'Urgent', '#6B4E6A', '#B287AF', 'Purple'),
  high: plannerPreset('priority', 'high', 'high', 'High', '#A25847', '#D97E69', 'Red'),
  medium: plannerPreset('priority', 'medium', 'medium', 'Medium', '#966832', '#D79A52', 'Amber'),
  low: plannerPreset('priority', 'low', 'low', 'Low', '#4A6B8A', '#82A7C9', 'Blue'),
  none: plannerPreset('priority', 'none', 'none', 'No Priority', '#7D7571', '#9FA8B6', 'Neutral'),
} as const;

export const STATUS_PRESETS = {
  todo: plannerPreset('status', 'todo', 'To Do', 'To Do', '#7A2048', '#E55285'),
  inprogress: plannerPreset('status', 'inprogress', 'In Progress', 'In Progress', '#AF7A36', '#DCA03F'),
  done: plannerPreset('status', 'done', 'Done', 'Done', '#3F5E4E', '#8FB899'),
  none: plannerPreset('status', 'none', 'None', 'No Status', '#7D7571', '#9FA8B6'),
} as const;

export type PriorityKey = keyof typeof PRIORITY_PRESETS;
export type StatusKey = keyof typeof STATUS_PRESETS;

export function priorityPreset(value: string | null | undefined): PlannerPreset {
  const key = (value ?? '').trim().toLowerCase();
  return Object.hasOwn(PRIORITY_PRESETS, key) ? PRIORITY_PRESETS[key as PriorityKey] : PRIORITY_PRESETS.none;
}

export function statusPreset(value: string | null | undefined): PlannerPreset {
  const key = (value ?? '').toLowerCase().replace(/[\s_-]+/g, '');
  return key === 'todo' || key === 'inprogress' || key === 'done' ? STATUS_PRESETS[key] : STATUS_PRESETS.none;
}

export interface TagItem {
  id: string;
  name: string;
  color: string;
  parentId: string | null;
  description?: string | null;
}

const light = (id: string) => COLOR_PRESETS.find((p) => p.id === id)!.light;

export const DEFAULT_TAG_ITEMS: readonly TagItem[] = [
  { id: 'school', name: 'School', color: light('oxford'), parentId: null },
  { id: 'cs101', name: 'CS101', color: light('oxford'), parentId: 'school' },
  { id: 'math201', name: 'MATH201', color: light('sage'), parentId: 'school' },
  { id: 'homework', name: 'Homework', color: light('burgundy'), parentId: 'school' },
  { id: 'personal', name: 'Personal', color: light('plum'), parentId: null },
  { id: 'fitness', name: 'Fitness', color: light('lavender'), parentId: 'personal' },
  { id: 'deep-work', name: 'Deep Work', color: light('ochre'), parentId: null },
  { id: 'reading', name: 'Reading', color: light('terracotta'), parentId: null },
  { id: 'frontend', name: 'Frontend', color: light('teal'), parentId: null },
];
