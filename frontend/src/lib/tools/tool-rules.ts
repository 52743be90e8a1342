// Which tools the panel and its View menu list, and how the view rules read and change. Pure, so
// the panel, both menus and the tests share one reading.
import { HOME_PATH, CALENDAR_PATH, TRACKER_PATH } from '$lib/panes/tab-paths';
import { TOOLS, VIEW_NAMES, defaultToolRule, normaliseToolsOrder, type ToolView } from '$lib/workspace/tool-catalog';

/** The kind of view a followed path shows, as the view rules name them. */
export function toolViewOf(path: string): ToolView {
  if (path === CALENDAR_PATH) return 'calendar';
  if (path === TRACKER_PATH) return 'tracker';
  if (path === HOME_PATH) return 'home';
  if (path && !path.startsWith('__')) return 'editor';
  return 'other';
}

const ruleViews = (rule: unknown): string[] =>
  typeof rule === 'string' ? [rule] : Array.isArray(rule) ? rule.filter((v): v is string => typeof v === 'string') : [];

/** Whether a rule lets the tool show in every view. */
export function ruleCoversAll(rule: unknown): boolean {
  const views = ruleViews(rule);
  return views.includes('all') || VIEW_NAMES.every((view) => views.includes(view));
}

/** A tool's rule: the stored one, else its default. */
export const ruleOf = (rules: Record<string, unknown>, key: string): unknown =>
  Object.hasOwn(rules, key) ? rules[key] : defaultToolRule(key);

/** Whether a menu entry for `view` ("all" for "Show on all views") carries its tick. */
export function ruleTicks(rule: unknown, view: string): boolean {
  if (ruleCoversAll(rule)) return view === 'all';
  return view !== 'all' && ruleViews(rule).includes(view);
}

/** The rule after choosing an entry of the View menu's rules submenu. */
export function nextRuleForView(rule: unknown, view: string): string[] {
  if (view === 'all') return ['all'];
  if (ruleCoversAll(rule)) return [view];
  const views = ruleViews(rule).filter((v) => v !== 'all');
  const next = views.includes(view) ? views.filter((v) => v !== view) : [...views, view];
  const known = VIEW_NAMES.filter((v) => next.includes(v));
  if (known.length === 0 || known.length === VIEW_NAMES.length) return ['all'];
  return next;
}

/** The tools the View menu lists: stored order first, then table order; page tools only beside a page. */
export function listedTools(order: readonly string[], options: { oskelInstalled: boolean; isEditorPage: boolean }) {
  const normal = normaliseToolsOrder(order);
  return normal
    .map((key) => TOOLS.find((tool) => tool.key === key)!)
    .filter((tool) => (tool.key !== 'oskel' || options.oskelInstalled) && (!tool.editorOnly || options.isEditorPage));
}

/** The order after dropping the tool `dragged` onto the row of `target`. */
export function droppedOrder(order: readonly string[], dragged: string, target: string): string[] {
  const normal = normaliseToolsOrder(order);
  const at = normal.indexOf(target);
  if (dragged === target || at < 0 || !normal.includes(dragged)) return normal;
  const rest = normal.filter((key) => key !== dragged);
  rest.splice(at, 0, dragged);
  return rest;
}

export interface PanelState {
  order: readonly string[];
  visible: Readonly<Record<string, boolean>>;
  sizes: Readonly<Record<string, string>>;
  allowed: (key: string) => boolean;
  oskelInstalled: boolean;
  /** the followed path shows a page and its cursor is in a table */
  tableContext: boolean;
  wide: boolean;
}

export interface PanelWidget {
  key: string;
  contextual: boolean;
  /** spans both columns of the wide grid */
  span: boolean;
}

/** The widgets of the panel, top to bottom. */
export function panelWidgets(state: PanelState): PanelWidget[] {
  const widgets: PanelWidget[] = [];
  if (state.tableContext) widgets.push({ key: 'table', contextual: true, span: state.wide });
  for (const key of normaliseToolsOrder(state.order)) {
    if (!state.visible[key] || !state.allowed(key)) continue;
    if (key === 'oskel' && !state.oskelInstalled) continue;
    if (key === 'table' && state.tableContext) continue;
    widgets.push({ key, contextual: false, span: state.wide && (state.sizes[key] ?? 'sm') === 'lg' });
  }
  return widgets;
}

export const WIDE_PANEL_PX = 480;

/** The widget menu's entries of "Visibility Context", with the rule each sets. */
export const CONTEXT_CHOICES: readonly { view: string; label: string }[] = [
  { view: 'all', label: 'Show Everywhere' },
  { view: 'home', label: 'Only on Home' },
  { view: 'calendar', label: 'Only on Calendar' },
  { view: 'tracker', label: 'Only on Tracker' },
  { view: 'editor', label: 'Only in Editor' },
];
