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
    expect('today_events' in layout.visibleTools).toBe(false);
    expect('upcoming_events' in layout.visibleTools).toBe(false);
    expect(layout.toolsOrder.slice(0, 2)).toEqual(['tasks', 'oskel']);
    expect(layout.toolsOrder).toHaveLength(7);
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
