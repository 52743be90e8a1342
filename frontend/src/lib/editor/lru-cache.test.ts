import { expect, test } from 'vitest';
import { LruCache } from './lru-cache';

test('keeps the entries used last and forgets one not used while as many others were', () => {
  const cache = new LruCache<string, number>(3);
  for (const key of ['a', 'b', 'c']) cache.set(key, key.charCodeAt(0));
  for (let round = 0; round < 5; round++) {
    // "a" stays in use; every other key is new
    expect(cache.get('a')).toBe(97);
    cache.set(`k${round}`, round);
  }
  // the three used last: "a", "k4", "k3" (each look-up is a use too)
  expect(['a', 'k4', 'k3'].map((key) => cache.get(key))).toEqual([97, 4, 3]);
  expect(cache.get('b')).toBeUndefined();

  const dropping = new LruCache<number, number>(2);
  for (let key = 0; key < 10; key++) dropping.set(key, key);
  // the two used last are kept; after that many others, the first is gone
  expect([dropping.get(8), dropping.get(9), dropping.get(0)]).toEqual([8, 9, undefined]);
});

test('remembers computed values, null among them, until cleared', () => {
  const cache = new LruCache<string, string | null>(4);
  let computed = 0;
  const compute = (key: string) => {
    computed++;
    return key === 'none' ? null : key.toUpperCase();
  };
  expect([cache.through('x', compute), cache.through('none', compute), cache.through('x', compute), cache.through('none', compute)]).toEqual(['X', null, 'X', null]);
  expect(computed).toBe(2);
  cache.clear();
  cache.through('x', compute);
  expect(computed).toBe(3);
});
