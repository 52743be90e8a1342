import { afterEach, describe, expect, it, vi } from 'vitest';
import type { WorkspaceTree } from '$lib/client/types';
import { buildBriefing, loadBriefing, pregenerateBriefing, type BriefingDeps, type BriefingInputs, type BriefingStorage } from './briefing';
import { briefingSlot, nextPeriodLeadUp, staleSlotKeys, timePeriod } from './briefing-slots';
import { streamedAnswer, type StreamClient } from './briefing-stream';
import { fallbackBriefing, parseBriefingReply, relativeAge, tokenizeBriefing, usagePattern } from './briefing-text';

const TREE: WorkspaceTree = ['Plan.md', ['Work', 'Budget.md', 'Café.md', 'C++.md'], 'Ideas.md'];
const at = (day: number, h: number, m = 0) => new Date(2026, 2, day, h, m);

function memoryStorage(): BriefingStorage & { map: Map<string, string> } {
  const map = new Map<string, string>();
  return {
    map,
    getItem: (k) => map.get(k) ?? null,
    setItem: (k, v) => void map.set(k, v),
    removeItem: (k) => void map.delete(k),
    keys: () => [...map.keys()],
  };
}

const INPUTS: BriefingInputs = {
  tree: TREE,
  recents: [['Work', 'Budget.md'], ['Work', 'Budget.md'], ['Gone.md'], ['Plan.md']],
  favorites: ['Ideas.md'],
  pageStats: {},
  hourlyStats: {},
};

function deps(now: () => Date, storage = memoryStorage(), answer: string | null = null, ready = false): BriefingDeps {
  return { now, storage, assistantReady: () => ready, generate: async () => answer };
}

describe('the slots of the day', () => {
  it.each([
    [at(4, 0, 30), 'late_night', '2026-03-03'],
    [at(4, 4, 59), 'late_night', '2026-03-03'],
    [at(4, 5), 'morning', '2026-03-04'],
    [at(4, 22, 10), 'late_night', '2026-03-04'],
    [at(4, 16, 59), 'afternoon', '2026-03-04'],
  ])('%s is %s of %s', (now, period, dateKey) => expect(briefingSlot(now)).toEqual({ period, dateKey }));

  it.each([
    [at(4, 16, 20), { period: 'evening', dateKey: '2026-03-04' }],
    [at(4, 4, 15), { period: 'morning', dateKey: '2026-03-04' }],
    [at(4, 16, 14), null],
    [at(4, 15, 50), null],
  ])('the lead-up at %s prepares %j', (now, slot) => expect(nextPeriodLeadUp(now)).toEqual(slot));

  it('has the periods of the hours', () => {
    expect([0, 5, 11, 12, 17, 21, 22].map(timePeriod)).toEqual([
      'late_night', 'morning', 'morning', 'afternoon', 'evening', 'evening', 'late_night',
    ]);
  });

  it('finds the prepared keys of slots before yesterday', () => {
    const keys = ['kestry_oskel_pregen_evening_2026-03-02', 'kestry_oskel_pregen_morning_2026-03-03', 'kestry_other_2026-01-01'];
    expect(staleSlotKeys(keys, at(4, 9))).toEqual(['kestry_oskel_pregen_evening_2026-03-02']);
  });
});

describe('loading a briefing', () => {
  it('reuses the record of 22:10 at 00:30', async () => {
    const storage = memoryStorage();
    let now = at(3, 22, 10);
    const first = await loadBriefing(INPUTS, deps(() => now, storage));
    now = at(4, 0, 30);
    const again = await loadBriefing({ ...INPUTS, recents: [] }, deps(() => now, storage));
    expect(again.generatedAt).toBe(first.generatedAt);
    expect(again.dateKey).toBe('2026-03-03');
  });

  it('prepares the evening at 16:20 and takes it at 17:00, removing the prepared key', async () => {
    const storage = memoryStorage();
    let now = at(4, 16, 20);
    await pregenerateBriefing(INPUTS, deps(() => now, storage));
    expect(storage.map.has('kestry_oskel_pregen_evening_2026-03-04')).toBe(true);
    const prepared = JSON.parse(storage.map.get('kestry_oskel_pregen_evening_2026-03-04')!);
    now = at(4, 17, 0);
    const loaded = await loadBriefing(INPUTS, deps(() => now, storage));
    expect(loaded.generatedAt).toBe(prepared.generatedAt);
    expect(storage.map.has('kestry_oskel_pregen_evening_2026-03-04')).toBe(false);
    expect(JSON.parse(storage.map.get('kestry_oskel_welcome_message')!).period).toBe('evening');
  });

  it('counts an unreadable stored record as absent, and drops stale prepared keys', async () => {
    const storage = memoryStorage();
    storage.setItem('kestry_oskel_welcome_message', '{not json');
    storage.setItem('kestry_oskel_pregen_morning_2026-02-01', '{}');
    const briefing = await loadBriefing(INPUTS, deps(() => at(4, 9), storage));
    expect(briefing.suggestionText).toBe('You can jump back into Budget, or review Plan.');
    expect(storage.map.has('kestry_oskel_pregen_morning_2026-02-01')).toBe(false);
  });

  it('asks the assistant only when it is ready, and takes its cleaned sentence', async () => {
    const reply = 'Sure! {"suggestion_text": "Good morning, open Plan!", "suggested_pages": ["plan", " ", "Nowhere"]}';
    const generate = vi.fn(async (_prompt: string, _pages: string[], _ms: number) => reply);
    const built = await buildBriefing({ period: 'morning', dateKey: '2026-03-04' }, INPUTS, {
      ...deps(() => at(4, 9)),
      assistantReady: () => true,
      generate,
    });
    expect(built.suggestionText).toBe('Open Plan.');
    expect(built.suggestedPages).toEqual(['Plan']);
    expect(built.tokens).toEqual([
      { type: 'text', content: 'Open ' },
      { type: 'link', content: 'Plan', path: ['Plan.md'] },
      { type: 'text', content: '.' },
    ]);
    expect(generate.mock.calls[0][1]).toEqual(['Budget', 'Plan']);
    const quiet = vi.fn(async () => reply);
    await buildBriefing({ period: 'morning', dateKey: '2026-03-04' }, INPUTS, { ...deps(() => at(4, 9)), generate: quiet });
    expect(quiet).not.toHaveBeenCalled();
  });
});

describe('the words of a briefing', () => {
  it.each([
    ['', null],
    ['no json', null],
    ['{"suggested_pages": []}', null],
    ['{"suggestion_text": 3}', null],
    ['{bad}', null],
    ['x {"suggestion_text": "welcome back: take a look", "suggested_pages": "Plan"} y', { suggestionText: 'Take a look', suggestedPages: [], greeting: '' }],
  ])('reads %j as %j', (text, reply) => expect(parseBriefingReply(text)).toEqual(reply));

  it.each([
    ['Plan', ['Budget', 'Ideas'], [], 'You usually jump into Plan around this time, or you can pick up where you left off in Budget.'],
    [null, ['Budget', 'Ideas'], [], 'You can jump back into Budget, or review Ideas.'],
    [null, ['Budget'], [], 'You can pick up where you left off in Budget.'],
    ['Plan', ['Plan'], [], 'You can pick up where you left off in Plan.'],
    ['Plan', [], [], 'Your regular note Plan is ready when you are.'],
    [null, [], ['Work/Ideas.md'], 'Your pinned note Ideas is ready whenever you need it.'],
    [null, [], [], 'Your workspace is quiet and up to date.'],
  ])('falls back with pattern %j and recents %j', (pattern, recent, favorites, text) => {
    expect(fallbackBriefing('morning', recent, favorites, pattern).suggestionText).toBe(text);
  });

  it('links names ending in "é" or "+", quoted or bracketed, and never inside a word', () => {
    const tokens = tokenizeBriefing("Open Café, 'C++' or [[Ideas]]; not Planned.", ['Café', 'C++', 'Plan'], TREE);
    expect(tokens.filter((t) => t.type === 'link').map((t) => [t.content, t.path?.join('/')])).toEqual([
      ['Café', 'Work/Café.md'],
      ['C++', 'Work/C++.md'],
      ['Ideas', 'Ideas.md'],
    ]);
    expect(tokens.map((t) => t.content).join('')).toBe("Open Café, C++ or Ideas; not Planned.");
  });

  it('finds a pattern from 3 visits in the period, not from 2', () => {
    const now = at(4, 9);
    expect(usagePattern('morning', { 'Plan.md': { 9: 2 } }, TREE, now)).toBeNull();
    const found = usagePattern('morning', { 'Plan.md': { 9: 2, 10: 1, 20: 5 }, 'Gone.md': { 9: 9 } }, TREE, now);
    expect(found?.note.pathStr).toBe('Plan.md');
    expect(found?.patternText).toMatch(/^Usually edits 'Plan' on \w+ mornings\.$/);
  });

  it.each([
    [null, 'recently'],
    [30_000, 'just now'],
    [60_000, '1 minute ago'],
    [7_200_000, '2 hours ago'],
    [86_400_000, 'yesterday'],
    [8 * 86_400_000, '1 weeks ago'],
    [65 * 86_400_000, '2 months ago'],
  ])('an age of %s ms reads %j', (ago, text) => {
    const now = at(4, 12).getTime();
    expect(relativeAge(ago === null ? null : now - ago, now)).toBe(text);
  });
});

describe('the 4 s race', () => {
  afterEach(() => vi.useRealTimers());

  function fakeStream() {
    const calls = { aborts: 0, running: 0 };
    const handlers: { token?: (t: string) => void; done?: () => void; signal?: AbortSignal } = {};
    const client: StreamClient = {
      generateStream: async (_payload, onToken, onDone, _onError, options) => {
        calls.running++;
        handlers.token = onToken;
        handlers.done = onDone;
        handlers.signal = options?.signal;
        options?.signal?.addEventListener('abort', () => calls.running--);
        return 'req';
      },
      streamsRunning: () => calls.running,
      abortStream: async () => void calls.aborts++,
    };
    return { client, calls, handlers };
  }

  it('takes an answer that ends in time', async () => {
    vi.useFakeTimers();
    const { client, handlers } = fakeStream();
    const answer = streamedAnswer(client, {}, 4_000);
    await vi.advanceTimersByTimeAsync(10);
    handlers.token?.(' {"a"');
    handlers.token?.(': 1} ');
    handlers.done?.();
    expect(await answer).toBe('{"a": 1}');
  });

  it('gives up at 4 s, stops listening, and aborts only when no other stream runs', async () => {
    vi.useFakeTimers();
    const { client, calls, handlers } = fakeStream();
    const lone = streamedAnswer(client, {}, 4_000);
    await vi.advanceTimersByTimeAsync(4_000);
    expect(await lone).toBeNull();
    expect(handlers.signal?.aborted).toBe(true);
    expect(calls.aborts).toBe(1);

    calls.running = 1; // a chat is streaming
    const crowded = streamedAnswer(client, {}, 4_000);
    await vi.advanceTimersByTimeAsync(4_000);
    expect(await crowded).toBeNull();
    expect(calls.aborts).toBe(1);
  });
});
