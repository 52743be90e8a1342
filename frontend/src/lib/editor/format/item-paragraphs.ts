/**
 * A list item may open with a block (`- ```js`, `- # Title`, `- > quote`, `- - nested`), but the
 * editor's items open with a paragraph, and the HTML reader lifts a block that cannot stand
 * first out of its item and so out of the list. Such an item is given an empty paragraph first;
 * the lists keep the tightness they had without it (the writer leaves the empty paragraph out).
 */
export function implyItemParagraphs(root: HTMLElement, blockSelector: string): void {
  const items: Element[] = [];
  for (const li of root.querySelectorAll('li')) {
    let first: ChildNode | null = li.firstChild;
    while (first && first.nodeType === 3 && /^[ \t\r\n]*$/.test(first.textContent ?? '')) first = first.nextSibling;
    if (first?.nodeType === 1 && (first as Element).tagName !== 'P' && (first as Element).matches(blockSelector)) items.push(li);
  }
  if (!items.length) return;
  const tight = [...root.querySelectorAll('ul, ol')].filter((list) => !list.querySelector('p'));
  for (const li of items) li.insertBefore(li.ownerDocument.createElement('p'), li.firstChild);
  for (const list of tight) list.setAttribute('data-tight', 'true');
}

const selectors = new WeakMap<object, string>();

/** The tags of the schema's block nodes, as its HTML reader finds them. */
export function blockSelectorOf(schema: { nodes: Record<string, { isBlock: boolean; spec: { parseDOM?: ReadonlyArray<{ tag?: string }> } }> }): string {
  let selector = selectors.get(schema);
  if (selector === undefined) {
    selector = Object.values(schema.nodes)
      .filter((type) => type.isBlock)
      .flatMap((type) => (type.spec.parseDOM ?? []).map((rule) => rule.tag))
      .filter(Boolean)
      .join(',');
    selectors.set(schema, selector);
  }
  return selector;
}
