// Toval's gutter bar of one page editor: shown beside the blocks the indicator marks, measured
// on the frame after a change (the marks are drawn by then). When it goes, the last place is
// kept, so the bar retracts where it stood instead of jumping.
import type { Editor } from '@tiptap/core';
import { areaFrameOf } from '../handle/drop-target';
import { gutterPlace, type GutterPlace } from './gutter-place';
import { GUTTER_BLOCK_CLASS, tovalFocusOf } from './toval-focus';

type Frames = { request: (run: () => void) => number; cancel: (id: number) => void };

export class TovalGutter {
  shown = $state(false);
  place = $state<GutterPlace | null>(null);
  private pending: number | null = null;

  constructor(
    private readonly editor: () => Editor | null,
    private readonly area: () => HTMLElement | null,
    private readonly frames: Frames = { request: (run) => requestAnimationFrame(run), cancel: (id) => cancelAnimationFrame(id) },
  ) {}

  /** Measures again on the next frame; one measurement is pending at a time. */
  schedule(): void {
    if (this.pending !== null || !(this.shown || this.active())) return;
    this.pending = this.frames.request(() => {
      this.pending = null;
      this.measure();
    });
  }

  private live(): Editor | null {
    const editor = this.editor();
    return editor && !editor.isDestroyed ? editor : null;
  }

  // typing with no Toval run asks for no frame at all
  private active(): boolean {
    const editor = this.live();
    return !!editor && tovalFocusOf(editor.state).active;
  }

  measure(): void {
    const editor = this.live();
    const area = this.area();
    // the marks exist only for a block target, so their absence also covers a cursor and an inline range
    const marked = editor && area && this.active() ? Array.from(editor.view.dom.querySelectorAll(`.${GUTTER_BLOCK_CLASS}`)) : [];
    const next = marked.length
      ? gutterPlace(
          marked.map((el) => el.getBoundingClientRect()),
          editor!.view.dom.getBoundingClientRect().left,
          areaFrameOf(area!),
        )
      : null;
    if (!next) {
      this.shown = false;
      return;
    }
    const now = this.place;
    if (!now || now.top !== next.top || now.height !== next.height || now.left !== next.left) this.place = next;
    this.shown = true;
  }

  dispose(): void {
    if (this.pending !== null) this.frames.cancel(this.pending);
    this.pending = null;
  }
}
