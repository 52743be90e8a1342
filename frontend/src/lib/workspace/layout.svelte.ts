// The sidebars and the tools panel: open or closed, widths, which tools show, in what order,
// at what size and in which views. Each change is stored at once (the tool keys under their
// current and their older names, which older builds still read).
import { writeStored, writeStoredJson } from '$lib/stores/storage';
import {
  DEFAULT_EDITOR_TOOLS,
  DEFAULT_TOOLS_CONTEXT_RULES,
  DEFAULT_TOOLS_ORDER,
  DEFAULT_TOOLS_SIZES,
  DEFAULT_VISIBLE_TOOLS,
  LEFT_SIDEBAR_WIDTH,
  TOOLS_WIDTH,
  type ToolSize,
} from './layout-defaults';
import { readStoredLayout } from './stored-layout';
import { normaliseToolsOrder } from './tool-catalog';

const clamp = (value: number, { min, max }: { min: number; max: number }) =>
  Math.min(max, Math.max(min, Math.round(Number.isFinite(value) ? value : min)));

export class PanelLayout {
  isLeftSidebarCollapsed = $state(false);
  leftSidebarWidth = $state(LEFT_SIDEBAR_WIDTH.initial);
  /** whether the main frame can draw the tools panel; until it can, the panel stays closed */
  hasToolsPanel = $state(false);
  // the stored wish, kept for when the panel can be drawn
  private toolsOpen = $state(true);
  toolsWidth = $state(TOOLS_WIDTH.initial);
  visibleTools = $state<Record<string, boolean>>({ ...DEFAULT_VISIBLE_TOOLS });
  toolsOrder = $state<string[]>([...DEFAULT_TOOLS_ORDER]);
  toolsSizes = $state<Record<string, ToolSize>>({ ...DEFAULT_TOOLS_SIZES });
  toolsContextRules = $state<Record<string, unknown>>(structuredClone(DEFAULT_TOOLS_CONTEXT_RULES));

  constructor() {
    readStoredLayout(this);
  }

  toggleLeftSidebar(): void {
    this.setLeftSidebarCollapsed(!this.isLeftSidebarCollapsed);
  }

  setLeftSidebarCollapsed(value: boolean): void {
    this.isLeftSidebarCollapsed = value;
    writeStoredJson('kestry_left_sidebar_collapsed', value);
  }

  setLeftSidebarWidth(px: number): void {
    this.leftSidebarWidth = clamp(px, LEFT_SIDEBAR_WIDTH);
    writeStored('kestry_left_sidebar_width', String(this.leftSidebarWidth));
  }

  get isToolsOpen(): boolean {
    return this.hasToolsPanel && this.toolsOpen;
  }

  set isToolsOpen(value: boolean) {
    this.toolsOpen = value;
  }

  registerToolsPanel(): void {
    this.hasToolsPanel = true;
  }

  toggleTools(): void {
    this.setToolsOpen(!this.isToolsOpen);
  }

  setToolsOpen(value: boolean): void {
    if (!this.hasToolsPanel) return;
    this.isToolsOpen = value;
    writeStoredJson('kestry_tools_open', value);
    writeStoredJson('kestry_right_sidebar_open', value);
  }

  setToolsWidth(px: number): void {
    this.toolsWidth = clamp(px, TOOLS_WIDTH);
    writeStored('kestry_tools_width', String(this.toolsWidth));
    writeStored('kestry_right_sidebar_width', String(this.toolsWidth));
  }

  toggleToolVisibility(tool: string): void {
    this.visibleTools = { ...this.visibleTools, [tool]: !this.visibleTools[tool] };
    this.storeVisibleTools();
  }

  hideTool(tool: string): void {
    this.visibleTools = { ...this.visibleTools, [tool]: false };
    this.storeVisibleTools();
  }

  reorderTools(order: readonly string[]): void {
    this.toolsOrder = normaliseToolsOrder(order);
    this.storeToolsOrder();
  }

  moveToolToTop(tool: string): void {
    this.reorderTools([tool, ...normaliseToolsOrder(this.toolsOrder).filter((t) => t !== tool)]);
  }

  moveToolToBottom(tool: string): void {
    this.reorderTools([...normaliseToolsOrder(this.toolsOrder).filter((t) => t !== tool), tool]);
  }

  setToolSize(tool: string, size: ToolSize): void {
    this.toolsSizes = { ...this.toolsSizes, [tool]: size };
    writeStoredJson('kestry_tools_sizes', this.toolsSizes);
    writeStoredJson('kestry_right_sidebar_widget_sizes', this.toolsSizes);
  }

  setToolContextRule(tool: string, rule: unknown): void {
    this.toolsContextRules = { ...this.toolsContextRules, [tool]: rule };
    writeStoredJson('kestry_tools_context_rules', this.toolsContextRules);
  }

  isToolAllowedInView(tool: string, view: string): boolean {
    const rule = Object.hasOwn(this.toolsContextRules, tool)
      ? this.toolsContextRules[tool]
      : DEFAULT_EDITOR_TOOLS.includes(tool)
        ? ['editor']
        : ['all'];
    if (rule === 'all' || (Array.isArray(rule) && rule.includes('all'))) return true;
    if (typeof rule === 'string') return rule === view;
    if (Array.isArray(rule)) return rule.includes(view);
    return true;
  }

  // Older names kept by the screens.
  get isRightSidebarOpen() {
    return this.isToolsOpen;
  }
  get rightSidebarWidth() {
    return this.toolsWidth;
  }
  get visibleWidgets() {
    return this.visibleTools;
  }
  get widgetOrder() {
    return this.toolsOrder;
  }
  get widgetSizes() {
    return this.toolsSizes;
  }
  toggleRightSidebar() {
    this.toggleTools();
  }
  setRightSidebarOpen(value: boolean) {
    this.setToolsOpen(value);
  }
  setRightSidebarWidth(px: number) {
    this.setToolsWidth(px);
  }
  toggleWidgetVisibility(tool: string) {
    this.toggleToolVisibility(tool);
  }
  reorderWidgets(order: string[]) {
    this.reorderTools(order);
  }
  setWidgetSize(tool: string, size: ToolSize) {
    this.setToolSize(tool, size);
  }
  moveWidgetToTop(tool: string) {
    this.moveToolToTop(tool);
  }
  moveWidgetToBottom(tool: string) {
    this.moveToolToBottom(tool);
  }
  hideWidget(tool: string) {
    this.hideTool(tool);
  }

  private storeVisibleTools(): void {
    writeStoredJson('kestry_tools_visible', this.visibleTools);
    writeStoredJson('kestry_right_sidebar_widgets', this.visibleTools);
  }

  private storeToolsOrder(): void {
    writeStoredJson('kestry_tools_order', this.toolsOrder);
    writeStoredJson('kestry_right_sidebar_widget_order', this.toolsOrder);
  }
}
