// Floating layers (lists, popups, drag images) go into a layer at the end of the document's body,
// so no scrolled or clipped ancestor cuts them. The layer is written into the page once: a child
// added to <body> itself would change which element is its last child, and with the app's
// `:last-child` rules WebKit then restyles the whole app beneath it (hundreds of milliseconds on
// a large note).
export const bodyLayerElement = (): HTMLElement => document.getElementById('kestry-body-layer') ?? document.body;

export function bodyLayer(node: HTMLElement) {
  bodyLayerElement().appendChild(node);
  return { destroy: () => node.remove() };
}
