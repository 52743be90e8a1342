import { describe, expect, it } from 'vitest';
import { droppedOrder, listedTools, nextRuleForView, panelWidgets, ruleTicks, toolViewOf, type PanelState } from './tool-rules';

const ALL_ON = Object.fromEntries(
  ['oskel', 'tasks', 'calendar', 'today_events', 'upcoming_events', 'outline', 'columns', 'presets', 'table'].map((k) => [k, true]),
);

describe('the view rules', () => {
  it.each([
    [['editor'], 'editor', ['all']],
    [['all'], 'calendar', ['calendar']],
    [['home', 'editor', 'calendar', 'tracker'], 'home', ['home']],
    [['home'], 'editor', ['home', 'editor']],
    [['home', 'editor', 'calendar'], 'tracker', ['all']],
    ['tracker', 'home', ['tracker', 'home']],
    [['home'], 'all', ['all']],
  ])('%j choosing %s gives %j', (rule, view, next) => {
    expect(nextRuleForView(rule, view)).toEqual(next);
  });

  it.each([
    ['all', 'all', true],
    [['home', 'editor', 'calendar', 'tracker'], 'home', false],
    [['home', 'editor', 'calendar', 'tracker'], 'all', true],
    ['home', 'home', true],
    [['home', 'tracker'], 'tracker', true],
    [['home', 'tracker'], 'all', false],
  ])('%j ticks %s: %s', (rule, view, ticked) => {
    expect(ruleTicks(rule, view)).toBe(ticked);
  });

  it.each([
    ['__calendar__', 'calendar'],
    ['__tracker__', 'tracker'],
    ['__home__', 'home'],
    ['Notes/Plan.md', 'editor'],
    ['__blank__1', 'other'],
    ['', 'other'],
  ])('the path %j is the view %s', (path, view) => expect(toolViewOf(path)).toBe(view));
});

describe('the View menu', () => {
  it('lists the five tools of every view on Home, four without the Oskel model', () => {
    expect(listedTools([], { oskelInstalled: true, isEditorPage: false }).map((t) => t.key)).toEqual([
      'oskel', 'tasks', 'calendar', 'today_events', 'upcoming_events',
    ]);
    expect(listedTools([], { oskelInstalled: false, isEditorPage: false })).toHaveLength(4);
    expect(listedTools(['table', 'outline'], { oskelInstalled: false, isEditorPage: true }).map((t) => t.key).slice(0, 3)).toEqual([
      'table', 'outline', 'tasks',
    ]);
  });

  it.each([
    ['the last onto the first', 'presets', 'table', ['presets', 'table', 'oskel']],
    ['the first onto the third', 'table', 'outline', ['oskel', 'outline', 'table']],
    ['a tool the stored order lacked', 'upcoming_events', 'table', ['upcoming_events', 'table', 'oskel']],
  ])('dropping %s', (_name, dragged, target, head) => {
    const order = ['table', 'oskel', 'outline', 'calendar', 'tasks', 'columns', 'presets'];
    const next = droppedOrder(order, dragged, target);
    expect(next.slice(0, 3)).toEqual(head);
    expect(next).toHaveLength(9);
  });
});

describe('the panel', () => {
  const state = (over: Partial<PanelState> = {}): PanelState => ({
    order: [],
    visible: ALL_ON,
    sizes: { calendar: 'lg' },
    allowed: () => true,
    oskelInstalled: false,
    tableContext: false,
    wide: true,
    ...over,
  });

  it('puts the contextual table tools first and drops the ordinary copy', () => {
    const widgets = panelWidgets(state({ tableContext: true, order: ['calendar', 'table'] }));
    expect(widgets.slice(0, 2)).toEqual([
      { key: 'table', contextual: true, span: true },
      { key: 'calendar', contextual: false, span: true },
    ]);
    expect(widgets.filter((w) => w.key === 'table')).toHaveLength(1);
  });

  it('spans "lg" widgets only in the wide grid, and leaves out Oskel without its model', () => {
    expect(panelWidgets(state({ wide: false })).some((w) => w.span)).toBe(false);
    expect(panelWidgets(state()).find((w) => w.key === 'calendar')?.span).toBe(true);
    expect(panelWidgets(state()).some((w) => w.key === 'oskel')).toBe(false);
    expect(panelWidgets(state({ oskelInstalled: true }))[0].key).toBe('oskel');
  });

  it('keeps hidden tools and tools not allowed here out', () => {
    const widgets = panelWidgets(state({ visible: { ...ALL_ON, tasks: false }, allowed: (k) => k !== 'outline' }));
    expect(widgets.map((w) => w.key)).not.toContain('tasks');
    expect(widgets.map((w) => w.key)).not.toContain('outline');
  });
});
