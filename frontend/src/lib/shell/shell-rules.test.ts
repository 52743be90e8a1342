import { describe, expect, it } from 'vitest';
import { isDeveloperKey } from './dev-keys';
import { shortcutFor } from './main-shortcuts';
import { Omnisearch } from './omnisearch.svelte';
import { fakeSearchHost } from './omnisearch-testing';
import { placeTooltip } from './tooltip-placement';
import { viewKindOf } from './view-kind';

const key = (key: string, mods: Partial<KeyboardEvent> = {}) =>
  ({ key, code: '', keyCode: 0, ctrlKey: false, metaKey: false, shiftKey: false, altKey: false, ...mods }) as KeyboardEvent;

describe('developer keys', () => {
  it.each([
    [key('F12'), true],
    [key('', { keyCode: 123 }), true],
    [key('I', { ctrlKey: true, shiftKey: true }), true],
    [key('k', { metaKey: true, shiftKey: true }), true],
    [key('j', { ctrlKey: true, altKey: true }), true],
    [key('u', { ctrlKey: true }), true],
    [key('i', { ctrlKey: true }), false],
    [key('k', { ctrlKey: true, altKey: true }), false],
    [key('u'), false],
  ])('%o blocked: %s', (event, blocked) => {
    expect(isDeveloperKey(event)).toBe(blocked);
  });
});

describe('main screen shortcuts', () => {
  const page = { onPage: true, hasActiveTab: true };
  const home = { onPage: false, hasActiveTab: false };
  it.each([
    [key('\\', { ctrlKey: true }), page, 'toggleLeftSidebar'],
    [key('\\', { ctrlKey: true, shiftKey: true }), page, 'toggleLeftSidebar'],
    [key('|', { ctrlKey: true, shiftKey: true, code: 'Backslash' }), page, null],
    [key('ä', { ctrlKey: true, code: 'Backslash' }), page, 'toggleLeftSidebar'],
    [key('\\', { ctrlKey: true, altKey: true }), page, null],
    [key('/', { metaKey: true }), page, 'toggleTools'],
    [key('7', { ctrlKey: true, code: 'NumpadDivide' }), page, 'toggleTools'],
    [key('L', { ctrlKey: true, shiftKey: true }), page, 'omnisearchCommands'],
    [key('l', { ctrlKey: true, altKey: true }), page, 'toggleOmnisearch'],
    [key('f', { ctrlKey: true }), page, 'omnisearchInPage'],
    [key('f', { ctrlKey: true }), home, null],
    [key('t', { ctrlKey: true }), home, 'newBlankTab'],
    [key('p', { ctrlKey: true, shiftKey: true }), home, 'print'],
    [key('w', { ctrlKey: true }), page, 'closeTab'],
    [key('w', { ctrlKey: true }), home, null],
    [key('t'), page, null],
  ])('%o on %o is %s', (event, context, action) => {
    expect(shortcutFor(event, context)).toBe(action);
  });
});

describe('view kinds', () => {
  it.each([
    ['', 'home'],
    ['__home__', 'home'],
    ['__tracker__', 'tracker'],
    ['__calendar__', 'calendar'],
    ['__blank__1', 'blank'],
    ['Notes/Plan', 'editor'],
  ])('%j is %s', (path, kind) => {
    expect(viewKindOf(path)).toBe(kind);
  });
});

describe('tooltip placement', () => {
  const box = (left: number, top: number, width = 40, height = 24) => ({
    left,
    top,
    width,
    height,
    right: left + width,
    bottom: top + height,
  });
  const viewport = { width: 1000, height: 700 };

  it('opens to the right of a button 20 px from the left edge', () => {
    expect(placeTooltip(box(20, 300), viewport, 'auto').side).toBe('right');
  });

  it.each([
    [box(940, 300), 'auto', 'left'],
    [box(500, 300), 'auto', 'top'],
    [box(500, 5), 'auto', 'bottom'],
    [box(500, 5), 'top', 'bottom'],
    [box(500, 300), 'left', 'left'],
    [box(5, 300), 'left', 'right'],
  ] as const)('%o asked %s opens %s', (target, requested, side) => {
    expect(placeTooltip(target, viewport, requested).side).toBe(side);
  });

  it('keeps the label inside the window and points the arrow at the target', () => {
    const placed = placeTooltip(box(990, 300, 8, 24), viewport, 'top', { width: 120, height: 28 });
    expect(placed.x).toBe(1000 - 10 - 120);
    expect(placed.y).toBe(300 - 8 - 28);
    expect(placed.arrowOffset).toBe(50);
  });
});

describe('the omnisearch', () => {
  it.each([
    [true, true],
    [false, false],
  ])('with its dialog registered %s, opening answers %s and opens it so', (registered, opens) => {
    const host = fakeSearchHost({ canOpenPalette: () => registered });
    const omnisearch = new Omnisearch(() => host);
    expect([omnisearch.toggle(), omnisearch.isOpen]).toEqual([opens, opens]);
    omnisearch.close();
    expect([omnisearch.open('commands'), omnisearch.isOpen, omnisearch.activeLens]).toEqual([opens, opens, opens ? 'commands' : 'global']);
  });
});
