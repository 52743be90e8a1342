// The compact formula panel: a layer under the body that stays with its formula's card while
// anything scrolls or the window changes size, and that hears presses outside it and the card.
import { portalToBody } from '$lib/shell/controls/floating';

interface Box {
  left: number;
  top: number;
  bottom: number;
  width: number;
}

/** A panel not drawn yet has no height; it is placed as if it had this one. */
const UNMEASURED_HEIGHT = 190;

/**
 * The panel's box: at most 460 px wide, centred on the card and 16 px inside the window; 8 px
 * below the card, or 8 px above it (at least 12 px from the top) when only above is there room.
 */
export function compactPanelPlace(card: Box, panelHeight: number, view: { width: number; height: number }) {
  const width = Math.min(460, view.width - 32);
  const height = panelHeight > 0 ? panelHeight : UNMEASURED_HEIGHT;
  const left = Math.max(16, Math.min(card.left + card.width / 2 - width / 2, view.width - 16 - width));
  const roomBelow = view.height - card.bottom;
  const above = roomBelow < height + 16 && card.top > height + 16;
  return { left, width, top: above ? Math.max(12, card.top - 8 - height) : card.bottom + 8 };
}

/** A layer under the body placed by `card`; `stop` removes it and its listeners. */
export function floatingPanel(card: HTMLElement, onPressOutside: () => void) {
  const layer = document.createElement('div');
  layer.className = 'kestry-math-compact-layer';
  const portal = portalToBody(layer);
  let frame = 0;

  const place = () => {
    frame = 0;
    const box = compactPanelPlace(card.getBoundingClientRect(), layer.getBoundingClientRect().height, {
      width: window.innerWidth,
      height: window.innerHeight,
    });
    layer.style.left = `${box.left}px`;
    layer.style.top = `${box.top}px`;
    layer.style.width = `${box.width}px`;
  };
  // a burst of scroll events moves the panel once per frame
  const schedule = () => {
    if (!frame) frame = requestAnimationFrame(place);
  };
  const press = (event: PointerEvent) => {
    const target = event.target as Node;
    if (!layer.contains(target) && !card.contains(target)) onPressOutside();
  };

  place();
  // once more when the panel's content is drawn and has its height
  schedule();
  window.addEventListener('scroll', schedule, true);
  window.addEventListener('resize', schedule);
  document.addEventListener('pointerdown', press, true);
  return {
    layer,
    /** places the panel again in the next frame: the card has changed its size */
    follow: schedule,
    stop() {
      cancelAnimationFrame(frame);
      window.removeEventListener('scroll', schedule, true);
      window.removeEventListener('resize', schedule);
      document.removeEventListener('pointerdown', press, true);
      portal.destroy();
    },
  };
}
