/**
 * A small map that forgets the entries used least recently when full: it keeps at least the
 * `capacity` entries used last, and at most twice as many. Entries live in two generations. A
 * hit in the newer one is a single lookup: keeping an exact order would move the entry on every
 * hit, and the editor asks its caches thousands of times for each note it shows. When the newer
 * generation is full it becomes the older one, and what the older one held and was not used
 * since goes.
 */
export class LruCache<K, V> {
  private newer = new Map<K, V>();
  private older = new Map<K, V>();

  constructor(private readonly capacity: number) {}

  get(key: K): V | undefined {
    const hit = this.newer.get(key);
    if (hit !== undefined || this.newer.has(key)) return hit;
    return this.fromOlder(key);
  }

  set(key: K, value: V): void {
    this.older.delete(key);
    this.keep(key, value);
  }

  /** The cached value, computed and remembered when missing. */
  through(key: K, compute: (key: K) => V): V {
    const hit = this.newer.get(key);
    if (hit !== undefined || this.newer.has(key)) return hit as V;
    if (this.older.has(key)) return this.fromOlder(key) as V;
    const value = compute(key);
    this.keep(key, value);
    return value;
  }

  clear(): void {
    this.newer.clear();
    this.older.clear();
  }

  private fromOlder(key: K): V | undefined {
    if (!this.older.has(key)) return undefined;
    const value = this.older.get(key) as V;
    this.older.delete(key);
    this.keep(key, value);
    return value;
  }

  private keep(key: K, value: V): void {
    this.newer.set(key, value);
    if (this.newer.size >= Math.max(1, this.capacity)) {
      this.older = this.newer;
      this.newer = new Map();
    }
  }
}
