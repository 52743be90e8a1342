// One floating tooltip for the whole window. Targets are found by their attributes (so a plain
// `title` or `data-tooltip` works everywhere) or registered with the `tooltip` action. The
// root layout's tooltip layer draws `active` and places it.

export type TooltipPosition = 'auto' | 'top' | 'bottom' | 'left' | 'right';

export interface TooltipOptions {
  text: string;
  shortcut?: string;
  position?: TooltipPosition;
  variant?: string;
  delay?: number;
  disabled?: boolean;
}

export interface ActiveTooltip {
  text: string;
  shortcut?: string;
  position: TooltipPosition;
  variant: string;
  rect: DOMRect;
}

const SHOW_DELAY_MS = 200;
const WARM_MS = 350;
const TARGET_SELECTOR = '[data-tooltip], [title], [data-kestry-title], [data-has-tooltip]';

const registered = new WeakMap<Element, TooltipOptions>();

function hasBox(rect: DOMRect): boolean {
  return rect.width > 0 || rect.height > 0;
}

/** The options an element asks for: registered ones, else its attributes. */
export function readTooltipOptions(element: Element): TooltipOptions | null {
  const own = registered.get(element);
  if (own && own.text && !own.disabled) return own;
  const title = element.getAttribute('title');
  if (title) {
    element.setAttribute('data-kestry-title', title);
    element.removeAttribute('title');
  }
  const text = element.getAttribute('data-tooltip') || element.getAttribute('data-kestry-title');
  if (!text) return null;
  const delay = Number.parseInt(element.getAttribute('data-tooltip-delay') ?? '', 10);
  return {
    text,
    shortcut: element.getAttribute('data-tooltip-shortcut') || undefined,
    position: (element.getAttribute('data-tooltip-position') as TooltipPosition) || 'auto',
    variant: element.getAttribute('data-tooltip-variant') || 'default',
    delay: Number.isInteger(delay) ? delay : undefined,
  };
}

export class TooltipManager {
  active = $state<ActiveTooltip | null>(null);
  isVisible = $state(false);
  private current: Element | null = null;
  private timer: ReturnType<typeof setTimeout> | null = null;
  private warmUntil = 0;
  private installed = false;

  show(element: Element, options: TooltipOptions | null | undefined): void {
    if (!options || !options.text || options.disabled) {
      if (element === this.current) this.hide();
      return;
    }
    if (element === this.current) {
      if (this.active) this.active = this.record(options, this.active.rect);
      return;
    }
    this.cancelTimer();
    this.current = element;
    const warm = this.isVisible || Date.now() < this.warmUntil;
    const delay = options.delay ?? (warm ? 0 : SHOW_DELAY_MS);
    this.timer = setTimeout(() => {
      this.timer = null;
      if (this.current !== element || !element.isConnected) return;
      const rect = element.getBoundingClientRect();
      if (!hasBox(rect)) return;
      this.active = this.record(options, rect);
      this.isVisible = true;
    }, delay);
  }

  hide(): void {
    this.cancelTimer();
    if (this.isVisible) this.warmUntil = Date.now() + WARM_MS;
    this.current = null;
    this.isVisible = false;
  }

  updateRect(): void {
    const element = this.current;
    if (!element || !this.active) return;
    const rect = element.isConnected ? element.getBoundingClientRect() : null;
    if (!rect || !hasBox(rect)) this.hide();
    else this.active = { ...this.active, rect };
  }

  hasTarget(): boolean {
    return this.current !== null;
  }

  getCurrentTarget(): Element | null {
    return this.current;
  }

  /** Window listeners that give every element with a tooltip attribute its tooltip; once. */
  install(win: Window = window): () => void {
    if (this.installed) return () => {};
    this.installed = true;
    const over = (event: Event) => {
      const target = event.target instanceof Element ? event.target : null;
      const element = target?.closest(TARGET_SELECTOR) ?? null;
      if (element) this.show(element, readTooltipOptions(element));
      else if (!(target && this.current?.contains(target))) this.hide();
    };
    const out = (event: Event) => {
      const related = (event as MouseEvent).relatedTarget;
      if (related instanceof Node && this.current?.contains(related)) return;
      this.hide();
    };
    const down = () => this.hide();
    const reposition = () => this.updateRect();
    const key = (event: KeyboardEvent) => {
      if (event.key === 'Escape') this.hide();
    };
    win.addEventListener('mouseover', over, { capture: true, passive: true });
    win.addEventListener('mouseout', out, { capture: true, passive: true });
    win.addEventListener('mousedown', down, true);
    win.addEventListener('scroll', reposition, true);
    win.addEventListener('resize', reposition);
    win.addEventListener('keydown', key);
    return () => {
      this.installed = false;
      win.removeEventListener('mouseover', over, true);
      win.removeEventListener('mouseout', out, true);
      win.removeEventListener('mousedown', down, true);
      win.removeEventListener('scroll', reposition, true);
      win.removeEventListener('resize', reposition);
      win.removeEventListener('keydown', key);
    };
  }

  private record(options: TooltipOptions, rect: DOMRect): ActiveTooltip {
    return {
      text: options.text,
      shortcut: options.shortcut,
      position: options.position ?? 'auto',
      variant: options.variant ?? 'default',
      rect,
    };
  }

  private cancelTimer(): void {
    if (this.timer !== null) clearTimeout(this.timer);
    this.timer = null;
  }
}

/** The one tooltip manager of the window. */
export const tooltips = new TooltipManager();

export function installGlobalTooltips(): () => void {
  return tooltips.install();
}

/** Element action: `use:tooltip={"Text"}` or `use:tooltip={{ text, shortcut, position }}`. */
export function tooltip(element: HTMLElement, input: TooltipOptions | string) {
  let options: TooltipOptions = typeof input === 'string' ? { text: input } : input;
  const write = () => {
    registered.set(element, options);
    element.setAttribute('data-has-tooltip', 'true');
    element.setAttribute('data-tooltip', options.text ?? '');
    if (options.shortcut) element.setAttribute('data-tooltip-shortcut', options.shortcut);
    else element.removeAttribute('data-tooltip-shortcut');
    element.setAttribute('data-tooltip-position', options.position ?? 'auto');
  };
  const enter = () => tooltips.show(element, options);
  const leave = (event: MouseEvent) => {
    if (event.relatedTarget instanceof Node && element.contains(event.relatedTarget)) return;
    if (tooltips.getCurrentTarget() === element) tooltips.hide();
  };
  const hide = () => {
    if (tooltips.getCurrentTarget() === element) tooltips.hide();
  };
  write();
  element.addEventListener('mouseenter', enter);
  element.addEventListener('focusin', enter);
  element.addEventListener('mouseleave', leave);
  element.addEventListener('focusout', hide);
  element.addEventListener('click', hide);
  return {
    update(next: TooltipOptions | string) {
      options = typeof next === 'string' ? { text: next } : next;
      write();
      if (tooltips.getCurrentTarget() === element) tooltips.show(element, options);
    },
    destroy() {
      element.removeEventListener('mouseenter', enter);
      element.removeEventListener('focusin', enter);
      element.removeEventListener('mouseleave', leave);
      element.removeEventListener('focusout', hide);
      element.removeEventListener('click', hide);
      registered.delete(element);
      for (const name of ['data-has-tooltip', 'data-tooltip', 'data-tooltip-shortcut', 'data-tooltip-position']) {
        element.removeAttribute(name);
      }
      hide();
    },
  };
}
