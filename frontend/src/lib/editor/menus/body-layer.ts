// Moves a floating list to a layer at the end of the document's body, so no scrolled or clipped
// ancestor cuts it. The layer is written into the page once: a child added to <body> itself
// would change which element is its last child, and with the app's `:last-child` rules WebKit
// then restyles the whole app beneath it (hundreds of milliseconds on a large note).
export function bodyLayer(node: HTMLElement) {
  (document.getElementById('kestry-body-layer') ?? document.body).appendChild(node);
  return { destroy: () => node.remove() };
}
