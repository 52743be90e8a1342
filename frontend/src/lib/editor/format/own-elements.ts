/**
 * The note's own HTML elements are built as DOM elements and serialised by the browser, so every
 * attribute value and text is escaped however hostile it is.
 */

export type AttrList = ReadonlyArray<readonly [string, string | null | undefined]>;

/** An element with attributes in the given order (null values left out) and optional inner HTML. */
export function buildElement(tag: string, attrs: AttrList, innerHtml = ''): HTMLElement {
  const el = document.createElement(tag);
  for (const [name, value] of attrs) if (value != null) el.setAttribute(name, value);
  if (innerHtml) el.innerHTML = innerHtml;
  return el;
}

/**
 * Serialised HTML that stays one line: an HTML block in Markdown ends at a blank line, so line
 * breaks inside text and attribute values are written as character references.
 */
export function oneLineHtml(html: string): string {
  return html.replace(/\r?\n|\r/g, '&#10;');
}

export function elementHtml(tag: string, attrs: AttrList, innerHtml = ''): string {
  return oneLineHtml(buildElement(tag, attrs, innerHtml).outerHTML);
}

/** The HTML form of an indented paragraph holding the given inner HTML. */
export function indentedParagraphHtml(level: number, innerHtml: string): string {
  return elementHtml('p', [
    ['data-indent', String(level)],
    ['style', `margin-left: ${level * 2}rem;`],
  ], innerHtml);
}
