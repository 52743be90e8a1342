import { afterEach, describe, expect, it, vi } from 'vitest';
import { flushSync, mount, tick, unmount } from 'svelte';
import { clampedOffsets } from './floating';
import { findHeadingElement, headingSlug } from './headings';
import { chosenValue, filterMenuItems, isItemSelected, moveHighlight, navigableItems, type MenuItemData } from './menu-items';
import { dateButtonLabel, formatTimeValue, monthGrid, panelPosition, parseTimeValue, stepHour, stepMinute } from './picker-rules';
import DropdownMenu from './DropdownMenu.svelte';

describe('headings', () => {
  it.each([
    ['Hello, World!  2', 'hello-world-2'],
    ['__Name__', 'name'],
    ['  Plan  B - v2 ', 'plan-b-v2'],
    ['', ''],
  ])('%j has the slug %j', (text, slug) => {
    expect(headingSlug(text)).toBe(slug);
  });

  it('finds a heading by text, slug or with leading "#"', () => {
    document.body.innerHTML = '<article><h2>Intro</h2><h3 data-heading-slug="plan-b">Plan B</h3><h2>Next Steps</h2></article>';
    const root = document.querySelector('article')!;
    expect(findHeadingElement(root, '#next steps')?.textContent).toBe('Next Steps');
    expect(findHeadingElement(root, 'plan-b')?.textContent).toBe('Plan B');
    expect(findHeadingElement(root, 'Missing')).toBeNull();
  });
});

describe('floating layers', () => {
  const view = { width: 1000, height: 800 };

  it.each([
    ['fits', { left: 100, top: 100, width: 200, height: 100 }, { dx: 0, dy: 0, maxHeight: null }],
    ['passes the bottom-right corner', { left: 950, top: 780, width: 200, height: 100 }, { dx: -158, dy: -88, maxHeight: null }],
    ['starts left of the window', { left: -20, top: 10, width: 100, height: 50 }, { dx: 28, dy: 0, maxHeight: null }],
    ['is taller than the window', { left: 10, top: 10, width: 100, height: 900 }, { dx: 0, dy: -2, maxHeight: 784 }],
  ])('a box that %s is moved inside with 8 px to spare', (_case, box, expected) => {
    expect(clampedOffsets(box, view)).toEqual(expected);
  });

  it('opens a panel under its button, or ending at its right edge near the window edge', () => {
    expect(panelPosition({ left: 100, right: 180, bottom: 40 }, 256, 'left', 1000)).toEqual({ left: 100, top: 44 });
    expect(panelPosition({ left: 900, right: 980, bottom: 40 }, 256, 'left', 1000)).toEqual({ left: 724, top: 44 });
  });
});

describe('menu items', () => {
  const items: MenuItemData[] = [
    { id: 'h', type: 'header', label: 'Pages' },
    { id: 'a', label: 'Alpha', description: 'first' },
    { id: 'b', label: 'Beta', disabled: true },
    { id: 'd', type: 'divider' },
    { id: 'c', label: 'Gamma', value: 'g-42' },
  ];

  it('filters on label, description and value, keeping headers and dividers', () => {
    expect(filterMenuItems(items, 'FIRST').map((i) => i.id)).toEqual(['h', 'a', 'd']);
    expect(filterMenuItems(items, '42').map((i) => i.id)).toEqual(['h', 'd', 'c']);
    expect(navigableItems(items).map((i) => i.id)).toEqual(['a', 'c']);
  });

  it.each([
    [3, -1, 1, 0],
    [3, 2, 1, 0],
    [3, -1, -1, 2],
    [3, 0, -1, 2],
    [0, -1, 1, -1],
  ] as const)('with %d items, moving from %d by %d highlights %d', (count, from, direction, to) => {
    expect(moveHighlight(count, from, direction)).toBe(to);
  });

  it('toggles the key in a multi-select value', () => {
    expect(chosenValue(items[4], ['x'], true)).toEqual(['x', 'g-42']);
    expect(chosenValue(items[4], ['x', 'g-42'], true)).toEqual(['x']);
    expect(chosenValue(items[1], 'x', false)).toBe('a');
  });

  it('leaves the value alone for a command, which is never drawn as chosen', () => {
    const command: MenuItemData = { id: 'delete', label: 'Delete', onClick: () => {} };
    expect(chosenValue(command, 'a', false)).toBe('a');
    expect(chosenValue(command, ['a'], true)).toEqual(['a']);
    expect([isItemSelected(command, 'delete', false), isItemSelected(command, ['delete'], true)]).toEqual([false, false]);
    expect(isItemSelected(items[1], 'a', false)).toBe(true);
  });
});

describe('dropdown menu', () => {
  let menu: ReturnType<typeof mount> | null = null;
  afterEach(() => {
    if (menu) unmount(menu);
    menu = null;
    document.body.innerHTML = '';
  });

  it('stays open after a choice in multi-select, and a search that matches nothing says so', async () => {
    const onSelect = vi.fn();
    const items = [
      { id: 'a', label: 'Alpha' },
      { id: 'b', label: 'Beta' },
    ];
    const props = { open: true, value: [] as string[], multiSelect: true, searchable: true, onSelect, items };
    menu = mount(DropdownMenu, { target: document.body, props });
    flushSync();
    await tick();
    await tick();
    const option = [...document.querySelectorAll<HTMLButtonElement>('[role^="menuitem"]')].find((b) => b.textContent?.includes('Beta'))!;
    option.click();
    flushSync();
    expect(onSelect).toHaveBeenCalledOnce();
    expect(document.querySelector('[role="menu"]')).not.toBeNull();
    expect(document.querySelector('[role="menuitemcheckbox"]')?.textContent).toContain('Beta');

    const search = document.querySelector<HTMLInputElement>('[role="menu"] input')!;
    search.value = 'zzz';
    search.dispatchEvent(new Event('input', { bubbles: true }));
    flushSync();
    expect(document.querySelector('[role="menu"]')?.textContent).toContain('No options found');
    search.dispatchEvent(new KeyboardEvent('keydown', { key: 'ArrowDown', bubbles: true }));
    search.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }));
    expect(onSelect).toHaveBeenCalledOnce();
  });

  it('shows no tick on a command chosen before, when the menu opens again', async () => {
    const onClick = vi.fn();
    const items = [
      { id: 'rename', label: 'Rename', onClick },
      { id: 'delete', label: 'Delete', onClick },
    ];
    menu = mount(DropdownMenu, { target: document.body, props: { label: 'Options', items } });
    const reopen = async () => {
      document.querySelector<HTMLButtonElement>('button[aria-haspopup="menu"]')!.click();
      flushSync();
      await tick();
      await tick();
    };
    await reopen();
    [...document.querySelectorAll<HTMLButtonElement>('[role^="menuitem"]')].find((b) => b.textContent?.includes('Delete'))!.click();
    flushSync();
    expect([onClick.mock.calls.length, document.querySelector('[role="menu"]')]).toEqual([1, null]);
    await reopen();
    expect(document.querySelectorAll('[role="menuitem"]').length).toBe(2);
    expect(document.querySelector('[role="menuitemcheckbox"], [aria-checked]')).toBeNull();
  });
});

describe('date and time pickers', () => {
  const now = new Date(2024, 2, 4, 12, 0);

  it.each([
    ['2024-03-04', false, 'Today (Mar 4)'],
    ['2024-03-05', true, 'Tomorrow'],
    ['2024-03-09', true, '9 Mar'],
    ['2024-03-09', false, 'Mar 9'],
    ['2023-12-25', false, 'Dec 25, 2023'],
    ['', false, 'Pick a date'],
    ['someday', false, 'someday'],
  ])('%j (compact %s) reads %j', (value, compact, label) => {
    expect(dateButtonLabel(value, compact, 'Pick a date', now)).toBe(label);
  });

  it('lays a month out from Sunday in 35 cells, or 42 when needed', () => {
    const february = monthGrid(2024, 1);
    expect([february.length, february[0].key, february[4].key, february[34].key]).toEqual([
      35,
      '2024-01-28',
      '2024-02-01',
      '2024-03-02',
    ]);
    expect(monthGrid(2024, 2).length).toBe(42);
  });

  it.each([
    ['14:30', { hour: 2, minute: 30, period: 'PM' }, '14:30'],
    ['12:05 am', { hour: 12, minute: 5, period: 'AM' }, '00:05'],
    ['2024-03-04T09:15', { hour: 9, minute: 15, period: 'AM' }, '09:15'],
    ['12:00', { hour: 12, minute: 0, period: 'PM' }, '12:00'],
    ['soon', { hour: 10, minute: 0, period: 'AM' }, '10:00'],
  ])('a time of %j opens as %o and is written back as %j', (value, parts, written) => {
    expect(parseTimeValue(value)).toEqual(parts);
    expect(formatTimeValue(parseTimeValue(value), '24h')).toBe(written);
  });

  it('steps minutes by five and hours round the clock face', () => {
    expect([stepMinute(55, 1), stepMinute(0, -1), stepHour(12, 1), stepHour(1, -1)]).toEqual([0, 55, 1, 12]);
    expect(formatTimeValue({ hour: 2, minute: 5, period: 'PM' }, '12h')).toBe('2:05 PM');
  });
});
