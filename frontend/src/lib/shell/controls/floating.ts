// Floating layers (menus, pickers, popovers): moved under the document body so that no
// clipping ancestor cuts them, and kept inside the window.

/** Element action: moves the node under `target` (the body); removes it on destroy. */
export function portalToBody(node: HTMLElement, target: HTMLElement = document.body) {
  target.appendChild(node);
  return {
    destroy() {
      node.remove();
    },
  };
}

export interface ClampOptions {
  padding?: number;
  clampX?: boolean;
  clampY?: boolean;
}

const MIN_SCROLL_HEIGHT = 60;

/** The margins that bring a box inside the window, and a height limit when it cannot fit. */
export function clampedOffsets(
  box: { left: number; top: number; width: number; height: number },
  view: { width: number; height: number },
  { padding = 8, clampX = true, clampY = true }: ClampOptions = {},
): { dx: number; dy: number; maxHeight: number | null } {
  const shift = (start: number, size: number, limit: number) => {
    let delta = 0;
    if (start + size > limit - padding) delta = limit - padding - (start + size);
    if (start + delta < padding) delta = padding - start;
    return delta;
  };
  const room = view.height - 2 * padding;
  return {
    dx: clampX ? shift(box.left, box.width, view.width) : 0,
    dy: clampY ? shift(box.top, Math.min(box.height, room), view.height) : 0,
    maxHeight: clampY && box.height > room && room > MIN_SCROLL_HEIGHT ? room : null,
  };
}

/** Element action: keeps a fixed-position node inside the window, also on resize and scroll. */
export function clampToViewport(node: HTMLElement, options: ClampOptions = {}) {
  let current = options;
  let frame = 0;
  let timer: ReturnType<typeof setTimeout> | null = null;

  const apply = () => {
    node.style.marginLeft = '0px';
    node.style.marginTop = '0px';
    const rect = node.getBoundingClientRect();
    const { dx, dy, maxHeight } = clampedOffsets(rect, { width: window.innerWidth, height: window.innerHeight }, current);
    node.style.marginLeft = `${dx}px`;
    node.style.marginTop = `${dy}px`;
    if (maxHeight !== null) {
      node.style.maxHeight = `${maxHeight}px`;
      node.style.overflowY = 'auto';
    }
  };
  const schedule = () => {
    cancelAnimationFrame(frame);
    frame = requestAnimationFrame(apply);
    if (timer) clearTimeout(timer);
    timer = setTimeout(apply, 20);
  };

  schedule();
  window.addEventListener('resize', schedule);
  window.addEventListener('scroll', schedule, true);
  return {
    update(next: ClampOptions = {}) {
      current = next;
      schedule();
    },
    destroy() {
      cancelAnimationFrame(frame);
      if (timer) clearTimeout(timer);
      window.removeEventListener('resize', schedule);
      window.removeEventListener('scroll', schedule, true);
    },
  };
}

/** A point kept at least `margin` inside the window for a layer of the given size. */
export function keepPointInside(
  point: { x: number; y: number },
  size: { width: number; height: number },
  margin = 8,
  view = { width: window.innerWidth, height: window.innerHeight },
): { x: number; y: number } {
  return {
    x: Math.max(margin, Math.min(point.x, view.width - size.width - margin)),
    y: Math.max(margin, Math.min(point.y, view.height - size.height - margin)),
  };
}
