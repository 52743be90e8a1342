import { afterAll } from 'vitest';

// ProseMirror's view, when it stops watching its DOM (as it does when destroyed), reads the
// selection once more 20 ms later; a test file ending sooner would have that run after its
// document is gone, and the run would fail on an error of no test.
afterAll(() => new Promise((resolve) => setTimeout(resolve, 30)));
