// What the planner's component tests share: one component mounted on the body at a time, the
// console's errors captured (a refused change is logged), and a settle that lets the fake
// bridge's answers land.
import { afterEach, beforeEach, vi } from 'vitest';
import { flushSync, mount, tick, unmount, type Component } from 'svelte';

export function mountedOnBody() {
  let view: ReturnType<typeof mount> | null = null;
  let errors: ReturnType<typeof vi.spyOn> | null = null;
  beforeEach(() => {
    errors = vi.spyOn(console, 'error').mockImplementation(() => {});
  });
  afterEach(() => {
    if (view) unmount(view);
    view = null;
    errors?.mockRestore();
    document.body.innerHTML = '';
  });
  return {
    // eslint-disable-next-line @typescript-eslint/no-explicit-any
    show<Props extends Record<string, any>>(component: Component<Props>, props?: Props) {
      view = mount(component, { target: document.body, props: (props ?? {}) as Props });
    },
    get errors() {
      return errors!;
    },
  };
}

export async function settle() {
  for (let i = 0; i < 6; i += 1) {
    await tick();
    await new Promise((resolve) => setTimeout(resolve, 0));
  }
  flushSync();
}
