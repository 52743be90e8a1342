let inert: Document | null = null;

/**
 * A document of the editor's own for elements it makes only to read or write HTML: nothing an
 * element names there is loaded, and one serves them all (making a document is slow).
 */
export function inertDocument(): Document {
  inert ??= document.implementation.createHTMLDocument('');
  return inert;
}
