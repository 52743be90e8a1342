// The panels' preferences as local storage holds them, today's keys and the older ones of the
// "right sidebar" and its "widgets". Each value is checked for its shape; anything unreadable
// is skipped and the default stays.
import { isPlainObject, isStringList, readStoredInteger, readStoredJson } from '$lib/stores/storage';
import { LEFT_SIDEBAR_WIDTH, TOOLS_WIDTH, type ToolSize } from './layout-defaults';
import { normaliseToolsOrder } from './tool-catalog';

export interface StoredLayout {
  isLeftSidebarCollapsed: boolean;
  leftSidebarWidth: number;
  isToolsOpen: boolean;
  toolsWidth: number;
  visibleTools: Record<string, boolean>;
  toolsOrder: string[];
  toolsSizes: Record<string, ToolSize>;
  toolsContextRules: Record<string, unknown>;
}

export function readStoredLayout(layout: StoredLayout): void {
  // The older keys first, completed with the tools they lack.
  const olderVisible = readStoredJson('kestry_right_sidebar_widgets');
  if (isPlainObject(olderVisible)) {
    const visible: Record<string, boolean> = {
      oskel: true,
      outline: true,
      calendar: true,
      today_events: true,
      upcoming_events: true,
      tasks: true,
      columns: false,
      presets: false,
      table: true,
      ...(olderVisible as Record<string, boolean>),
    };
    if (!('tasks' in olderVisible) && typeof olderVisible.schedule === 'boolean') visible.tasks = olderVisible.schedule;
    delete visible.schedule;
    layout.visibleTools = visible;
  }
  const olderOrder = readStoredJson('kestry_right_sidebar_widget_order');
  if (isStringList(olderOrder) && olderOrder.length > 0) layout.toolsOrder = normaliseToolsOrder(olderOrder);
  const olderSizes = readStoredJson('kestry_right_sidebar_widget_sizes');
  if (isPlainObject(olderSizes)) {
    layout.toolsSizes = {
      oskel: 'lg',
      outline: 'sm',
      calendar: 'lg',
      tasks: 'sm',
      columns: 'sm',
      presets: 'lg',
      ...(olderSizes as Record<string, string>),
    };
  }

  // Panels open or closed.
  const collapsed = readStoredJson('kestry_left_sidebar_collapsed');
  if (typeof collapsed === 'boolean') layout.isLeftSidebarCollapsed = collapsed;
  const toolsOpen = readStoredJson('kestry_tools_open') ?? readStoredJson('kestry_right_sidebar_open');
  if (typeof toolsOpen === 'boolean') layout.isToolsOpen = toolsOpen;

  // Panel widths, only within their bounds.
  const leftWidth = readStoredInteger('kestry_left_sidebar_width');
  if (leftWidth !== null && leftWidth >= LEFT_SIDEBAR_WIDTH.min && leftWidth <= LEFT_SIDEBAR_WIDTH.max) {
    layout.leftSidebarWidth = leftWidth;
  }
  const toolsWidth = readStoredInteger('kestry_tools_width') ?? readStoredInteger('kestry_right_sidebar_width');
  if (toolsWidth !== null && toolsWidth >= TOOLS_WIDTH.min && toolsWidth <= TOOLS_WIDTH.max) layout.toolsWidth = toolsWidth;

  // Today's keys of the tools. The older keys were read above already, completed with the tools
  // they lack; reading them again unchanged here would drop those tools again.
  const order = readStoredJson('kestry_tools_order');
  if (isStringList(order) && order.length > 0) layout.toolsOrder = normaliseToolsOrder(order);
  const visible = readStoredJson('kestry_tools_visible');
  if (isPlainObject(visible)) layout.visibleTools = { ...layout.visibleTools, ...(visible as Record<string, boolean>) };
  const sizes = readStoredJson('kestry_tools_sizes');
  if (isPlainObject(sizes)) layout.toolsSizes = { ...layout.toolsSizes, ...(sizes as Record<string, string>) };
  const rules = readStoredJson('kestry_tools_context_rules');
  if (isPlainObject(rules)) layout.toolsContextRules = { ...layout.toolsContextRules, ...rules };
}
