import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { TooltipManager, readTooltipOptions } from './tooltips.svelte';

function target(width = 40): HTMLElement {
  const element = document.createElement('button');
  element.getBoundingClientRect = () => new DOMRect(10, 10, width, width ? 20 : 0);
  document.body.append(element);
  return element;
}

describe('tooltip manager', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => {
    vi.useRealTimers();
    document.body.innerHTML = '';
  });

  it('shows after 200 ms, and without delay for 350 ms after a visible one hides', () => {
    const manager = new TooltipManager();
    const a = target();
    const b = target();
    const c = target();
    manager.show(a, { text: 'A' });
    vi.advanceTimersByTime(199);
    expect(manager.isVisible).toBe(false);
    vi.advanceTimersByTime(1);
    expect(manager.active?.text).toBe('A');

    manager.hide();
    manager.show(b, { text: 'B' });
    vi.advanceTimersByTime(0);
    expect(manager.active?.text).toBe('B');

    manager.hide();
    vi.advanceTimersByTime(400);
    manager.show(c, { text: 'C' });
    vi.advanceTimersByTime(100);
    expect(manager.isVisible).toBe(false);
    vi.advanceTimersByTime(100);
    expect(manager.active?.text).toBe('C');
  });

  it('shows nothing for a target without a box or one that left the document', () => {
    const manager = new TooltipManager();
    manager.show(target(0), { text: 'Flat', delay: 0 });
    vi.runAllTimers();
    expect(manager.isVisible).toBe(false);

    const gone = target();
    manager.show(gone, { text: 'Gone' });
    gone.remove();
    vi.runAllTimers();
    expect(manager.isVisible).toBe(false);
  });

  it('moves a title attribute aside so the web view shows no tooltip of its own', () => {
    const element = target();
    element.setAttribute('title', 'Close');
    element.setAttribute('data-tooltip-shortcut', 'Ctrl+W');
    expect(readTooltipOptions(element)).toMatchObject({ text: 'Close', shortcut: 'Ctrl+W', position: 'auto' });
    expect(element.hasAttribute('title')).toBe(false);
    expect(element.getAttribute('data-kestry-title')).toBe('Close');
  });
});
