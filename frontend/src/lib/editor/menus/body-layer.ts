// Moves a floating list to the document's body, so no scrolled or clipped ancestor cuts it.
export function bodyLayer(node: HTMLElement) {
  document.body.appendChild(node);
  return { destroy: () => node.remove() };
}
