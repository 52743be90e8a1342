// The panels' defaults: which tools the tools panel shows, in what order, at what size and in
// which views, and the bounds of the two panels' widths.

import { TOOLS } from './tool-catalog';

export type ToolSize = 'sm' | 'lg' | string;

export const DEFAULT_VISIBLE_TOOLS: Record<string, boolean> = {
  oskel: true,
  outline: true,
  calendar: true,
  today_events: true,
  upcoming_events: true,
  tasks: true,
  columns: false,
  presets: false,
  table: true,
};
export const DEFAULT_TOOLS_ORDER = [
  'table',
  'oskel',
  'outline',
  'calendar',
  'today_events',
  'upcoming_events',
  'tasks',
  'columns',
  'presets',
];
export const DEFAULT_TOOLS_SIZES: Record<string, ToolSize> = {
  table: 'sm',
  oskel: 'lg',
  outline: 'sm',
  calendar: 'lg',
  today_events: 'sm',
  upcoming_events: 'sm',
  tasks: 'sm',
  columns: 'sm',
  presets: 'lg',
};
export const DEFAULT_TOOLS_CONTEXT_RULES: Record<string, string[]> = {
  oskel: ['all'],
  tasks: ['all'],
  calendar: ['all'],
  today_events: ['all'],
  upcoming_events: ['all'],
  outline: ['editor'],
  columns: ['editor'],
  presets: ['editor'],
  table: ['editor'],
};

/** Tools without a rule of their own show only beside the editor. */
export const DEFAULT_EDITOR_TOOLS = TOOLS.filter((tool) => tool.editorOnly).map((tool) => tool.key);

export const LEFT_SIDEBAR_WIDTH = { min: 160, max: 500, initial: 256 };
export const TOOLS_WIDTH = { min: 180, max: 750, initial: 288 };
