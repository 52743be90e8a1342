// Dragging a side column's edge: the width follows the pointer until the button is released,
// with the whole page showing the resize cursor and selecting no text meanwhile. `edge` is the
// side of the column its handle sits on: a right edge grows with the pointer moving right, a
// left edge with it moving left.
export function dragColumnWidth(
  event: MouseEvent,
  edge: 'left' | 'right',
  startWidth: number,
  setWidth: (width: number) => void,
  onEnd?: () => void,
): void {
  event.preventDefault();
  const startX = event.clientX;
  const body = document.body.style;
  const before = { cursor: body.cursor, userSelect: body.userSelect };
  body.cursor = 'col-resize';
  body.userSelect = 'none';
  const move = (e: MouseEvent) => setWidth(startWidth + (edge === 'right' ? e.clientX - startX : startX - e.clientX));
  const up = () => {
    body.cursor = before.cursor;
    body.userSelect = before.userSelect;
    window.removeEventListener('mousemove', move);
    window.removeEventListener('mouseup', up);
    onEnd?.();
  };
  window.addEventListener('mousemove', move);
  window.addEventListener('mouseup', up);
}
