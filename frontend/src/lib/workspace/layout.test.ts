import { beforeEach, describe, expect, it } from 'vitest';
import { PanelLayout } from './layout.svelte';

beforeEach(() => localStorage.clear());

describe('the panels', () => {
  it.each([
    ['120', 256],
    ['abc', 256],
    ['500', 500],
    ['160', 160],
    ['501', 256],
  ])('a stored left sidebar width of %j gives %d', (stored, width) => {
    localStorage.setItem('kestry_left_sidebar_width', stored);
    expect(new PanelLayout().leftSidebarWidth).toBe(width);
  });

  it('clamps and stores a new sidebar width', () => {
    const layout = new PanelLayout();
    layout.setLeftSidebarWidth(900);
    expect(localStorage.getItem('kestry_left_sidebar_width')).toBe('500');
    layout.setToolsWidth(10);
    expect(layout.toolsWidth).toBe(180);
    expect(localStorage.getItem('kestry_right_sidebar_width')).toBe('180');
  });

  it('reads the older tool keys', () => {
    localStorage.setItem('kestry_right_sidebar_widgets', JSON.stringify({ schedule: false }));
    localStorage.setItem('kestry_right_sidebar_widget_order', JSON.stringify(['tasks', 'bogus', 'oskel']));
    const layout = new PanelLayout();
    expect(layout.visibleTools.tasks).toBe(false);
    // The older keys knew nothing of the two event widgets: they are shown, and listed last.
    expect([layout.visibleTools.today_events, layout.visibleTools.upcoming_events]).toEqual([true, true]);
    expect(layout.toolsOrder).toEqual([
      'tasks', 'oskel', 'calendar', 'today_events', 'upcoming_events', 'outline', 'columns', 'presets', 'table',
    ]);
  });

  it.each([
    ['the older seven keys', ['table', 'oskel', 'outline', 'calendar', 'tasks', 'columns', 'presets'],
      ['table', 'oskel', 'outline', 'calendar', 'tasks', 'columns', 'presets', 'today_events', 'upcoming_events']],
    ['repeats and strangers', ['tasks', 'tasks', 'bogus', 'oskel'],
      ['tasks', 'oskel', 'calendar', 'today_events', 'upcoming_events', 'outline', 'columns', 'presets', 'table']],
  ])('repairs a stored order of %s', (_name, stored, expected) => {
    localStorage.setItem('kestry_tools_order', JSON.stringify(stored));
    expect(new PanelLayout().toolsOrder).toEqual(expected);
  });

  it('repairs the order before a move, so a key it lacked lands where asked', () => {
    const layout = new PanelLayout();
    layout.toolsOrder = ['table', 'oskel'];
    layout.moveToolToTop('upcoming_events');
    expect(layout.toolsOrder[0]).toBe('upcoming_events');
    expect(layout.toolsOrder).toHaveLength(9);
    layout.reorderTools(['calendar']);
    expect(new Set(layout.toolsOrder).size).toBe(9);
    expect(JSON.parse(localStorage.getItem('kestry_tools_order')!)[0]).toBe('calendar');
  });

  it('allows tools in views by their rules', () => {
    const layout = new PanelLayout();
    expect(layout.isToolAllowedInView('outline', 'home')).toBe(false);
    expect(layout.isToolAllowedInView('outline', 'editor')).toBe(true);
    expect(layout.isToolAllowedInView('oskel', 'home')).toBe(true);
    layout.setToolContextRule('outline', 'all');
    expect(layout.isToolAllowedInView('outline', 'home')).toBe(true);
    layout.setToolContextRule('outline', 'tracker');
    expect(layout.isToolAllowedInView('outline', 'home')).toBe(false);
    expect(JSON.parse(localStorage.getItem('kestry_tools_context_rules')!).outline).toBe('tracker');
  });

  it('keeps the tools panel closed, and its stored state, until the frame can draw it', () => {
    localStorage.setItem('kestry_tools_open', 'true');
    const layout = new PanelLayout();
    layout.toggleTools();
    expect([layout.isToolsOpen, localStorage.getItem('kestry_tools_open')]).toEqual([false, 'true']);
    layout.registerToolsPanel();
    expect(layout.isToolsOpen).toBe(true);
    layout.toggleTools();
    expect([layout.isToolsOpen, localStorage.getItem('kestry_tools_open')]).toEqual([false, 'false']);
  });
});
