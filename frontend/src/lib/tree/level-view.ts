// Where a level of the page tree lies in the visible part of its scrolling box, told as the
// rows of the level (from its top) that are in view, whenever that may have changed: the box
// scrolled or changed size, the tree's height changed, or the level asks after a change of its own.
// Once the box has not scrolled for a while, it is told again a frame at a time for as long as
// the level has rows to let go of.
import { atNextFrame, scrollingAncestor } from './row-batches';

/** The rows of a level in view, from `top` to `bottom` (fractions of rows; negative above it). */
export interface LevelView {
  top: number;
  bottom: number;
}

/** How long the box has not scrolled when it is taken to rest. */
const REST_MS = 250;

export class LevelViewWatch {
  #node: HTMLElement | null = null;
  #scroller: HTMLElement | null = null;
  #frame: (() => void) | null = null;
  #rowPx = 0;

  #restTimer: ReturnType<typeof setTimeout> | null = null;
  #resting: (() => void) | null = null;

  /**
   * `seen` is told every view; `rested`, while the box rests, answers whether it let rows go
   * (and is asked again at the next frame).
   */
  constructor(
    private readonly seen: (view: LevelView) => void,
    private readonly rested: (view: LevelView) => boolean = () => false,
  ) {}

  /** The level's list as a Svelte action. */
  readonly watch = (node: HTMLElement) => {
    this.#node = node;
    this.#scroller = scrollingAncestor(node);
    const scrolling: EventTarget = this.#scroller ?? window;
    // On a scroll the rows are measured at once: the rows the view reaches are there in its frame.
    const onScroll = () => {
      this.#measure();
      this.#restLater();
    };
    const later = () => this.measureLater();
    scrolling.addEventListener('scroll', onScroll, { passive: true });
    window.addEventListener('resize', later);
    const resized = typeof ResizeObserver === 'function' ? new ResizeObserver(later) : null;
    // The whole tree's size: a folder opened or a row hidden above this level moves it.
    resized?.observe(node.closest('[role="tree"]') ?? node);
    if (this.#scroller) resized?.observe(this.#scroller);
    this.measureLater();
    return {
      destroy: () => {
        scrolling.removeEventListener('scroll', onScroll);
        window.removeEventListener('resize', later);
        resized?.disconnect();
        this.#frame?.();
        this.#frame = null;
        this.#stopResting();
        this.#node = null;
      },
    };
  };

  /** Measures at the next frame, once however often asked. */
  measureLater(): void {
    if (this.#frame || !this.#node) return;
    this.#frame = atNextFrame(() => this.#measure());
  }

  #stopResting(): void {
    if (this.#restTimer) clearTimeout(this.#restTimer);
    this.#restTimer = null;
    this.#resting?.();
    this.#resting = null;
  }

  #restLater(): void {
    this.#stopResting();
    this.#restTimer = setTimeout(() => {
      this.#restTimer = null;
      this.#rest();
    }, REST_MS);
  }

  #rest(): void {
    this.#resting = null;
    const view = this.#view();
    if (view && this.rested(view)) this.#resting = atNextFrame(() => this.#rest());
  }

  #measure(): void {
    this.#frame?.();
    this.#frame = null;
    const view = this.#view();
    if (view) this.seen(view);
  }

  #view(): LevelView | null {
    const node = this.#node;
    if (!node?.isConnected) return null;
    // A row's own height (1.75rem at the page's font size), the last one seen while no row is
    // mounted; none where nothing is laid out.
    const rowPx = node.querySelector<HTMLElement>('[data-tree-path]')?.offsetHeight || this.#rowPx;
    this.#rowPx = rowPx;
    const viewTop = this.#scroller ? this.#scroller.getBoundingClientRect().top : 0;
    const viewHeight = this.#scroller ? this.#scroller.clientHeight : window.innerHeight;
    if (rowPx <= 0 || viewHeight <= 0) return null;
    const levelTop = node.getBoundingClientRect().top;
    return { top: (viewTop - levelTop) / rowPx, bottom: (viewTop + viewHeight - levelTop) / rowPx };
  }
}
