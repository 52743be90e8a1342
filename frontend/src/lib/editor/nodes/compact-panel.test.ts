import { afterEach, describe, expect, test, vi } from 'vitest';
import { compactPanelPlace, floatingPanel } from './compact-panel';

const view = { width: 1200, height: 800 };
const card = (left: number, top: number, width: number, height: number) => ({ left, top, width, bottom: top + height });

describe('the compact formula panel', () => {
  test.each([
    ['centred 8 px below the card', card(300, 100, 600, 60), 200, view, { left: 370, top: 168, width: 460 }],
    ['unmeasured: counted 190 px high, so it still fits below', card(300, 500, 600, 60), 0, view, { left: 370, top: 568, width: 460 }],
    ['no room below but room above: 8 px above', card(300, 600, 600, 60), 200, view, { left: 370, top: 392, width: 460 }],
    ['no room either side: below', card(300, 150, 600, 500), 200, view, { left: 370, top: 658, width: 460 }],
    ['kept 16 px inside the left edge', card(0, 100, 100, 40), 200, view, { left: 16, top: 148, width: 460 }],
    ['kept 16 px inside the right edge', card(1100, 100, 100, 40), 200, view, { left: 724, top: 148, width: 460 }],
    ['a narrow window: 32 px narrower than it', card(0, 100, 300, 40), 200, { width: 400, height: 800 }, { left: 16, top: 148, width: 368 }],
  ])('%s', (_name, box, height, window, expected) => {
    expect(compactPanelPlace(box, height, window)).toEqual(expected);
  });
});

describe('the panel under the body', () => {
  afterEach(() => document.body.replaceChildren());

  function cardAt(top: { value: number }) {
    const el = document.createElement('div');
    el.getBoundingClientRect = () => ({ left: 100, width: 400, top: top.value, bottom: top.value + 50 }) as DOMRect;
    document.body.append(el);
    return el;
  }
  const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));

  test('follows its card when something inside the page scrolls', async () => {
    const top = { value: 100 };
    const pane = document.createElement('div');
    document.body.append(pane);
    const panel = floatingPanel(cardAt(top), () => {});
    expect(panel.layer.parentElement).toBe(document.body);
    expect(panel.layer.style.top).toBe('158px');
    top.value = 40;
    pane.dispatchEvent(new Event('scroll'));
    await frame();
    expect(panel.layer.style.top).toBe('98px');
    panel.stop();
    expect(panel.layer.isConnected).toBe(false);
  });

  test.each([
    ['outside panel and card', 'outside', 1],
    ['on the card', 'card', 0],
    ['in the panel', 'panel', 0],
  ])('a press %s: %i applies', (_name, where, calls) => {
    const onPress = vi.fn();
    const host = cardAt({ value: 100 });
    const panel = floatingPanel(host, onPress);
    const inPanel = document.createElement('textarea');
    panel.layer.append(inPanel);
    const outside = document.createElement('p');
    document.body.append(outside);
    const target = { outside, card: host, panel: inPanel }[where]!;
    target.dispatchEvent(new PointerEvent('pointerdown', { bubbles: true }));
    expect(onPress).toHaveBeenCalledTimes(calls);
    panel.stop();
    outside.dispatchEvent(new PointerEvent('pointerdown', { bubbles: true }));
    expect(onPress).toHaveBeenCalledTimes(calls);
  });
});
