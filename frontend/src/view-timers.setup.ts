import { afterAll } from 'vitest';

// ProseMirror's view, when it stops watching its DOM (as it does when destroyed), reads the
// selection once more 20 ms later; a test file ending sooner would have that run after its
// document is gone, and the run would fail on an error of no test.
afterAll(() => new Promise((resolve) => setTimeout(resolve, 30)));

// jsdom measures nothing and has no ResizeObserver; the views that observe their own width
// (the floating toolbar, the tabs header) then keep their first layout.
globalThis.ResizeObserver ??= class {
  observe() {}
  unobserve() {}
  disconnect() {}
} as unknown as typeof ResizeObserver;
