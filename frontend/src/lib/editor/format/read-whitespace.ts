/**
 * The reader keeps the spaces a user typed (runs of spaces, a space at the end of a line), so
 * the rendered HTML is handed to the editor with white space preserved. Before that, the line
 * breaks the Markdown renderer put between elements go, and a soft line break inside text
 * becomes the space it stands for.
 */

const BLOCK_TAGS = new Set([
  'ADDRESS', 'ARTICLE', 'ASIDE', 'BLOCKQUOTE', 'BODY', 'COLGROUP', 'COL', 'DD', 'DETAILS', 'DIV', 'DL', 'DT',
  'FIELDSET', 'FIGCAPTION', 'FIGURE', 'FOOTER', 'FORM', 'H1', 'H2', 'H3', 'H4', 'H5', 'H6', 'HEADER', 'HR',
  'LI', 'MAIN', 'NAV', 'OL', 'P', 'PRE', 'SECTION', 'SUMMARY', 'TABLE', 'TBODY', 'TD', 'TFOOT', 'TH', 'THEAD',
  'TR', 'UL',
]);

const PURE_CONTAINERS = new Set(['BODY', 'UL', 'OL', 'BLOCKQUOTE', 'TABLE', 'TBODY', 'THEAD', 'TFOOT', 'TR', 'COLGROUP', 'FIGURE', 'DL']);

const isBlock = (node: ChildNode | null) => node?.nodeType === 1 && BLOCK_TAGS.has((node as Element).tagName);

/** The task-list reader leaves the space after "[ ]" in front of the item's text. */
function dropTaskMarkerSpace(root: HTMLElement): void {
  for (const item of root.querySelectorAll('li[data-type="taskItem"], li.task-list-item')) {
    let first: ChildNode | null = item.firstChild;
    while (first && first.nodeType === 1 && ['P', 'LABEL'].includes((first as Element).tagName)) first = first.firstChild;
    if (first?.nodeType === 3) (first as Text).data = (first as Text).data.replace(/^ /, '');
  }
}

export function tidyReadWhitespace(root: HTMLElement): void {
  dropTaskMarkerSpace(root);
  const walker = root.ownerDocument.createTreeWalker(root, NodeFilter.SHOW_TEXT);
  const texts: Text[] = [];
  for (let n = walker.nextNode(); n; n = walker.nextNode()) texts.push(n as Text);
  for (const text of texts) {
    const parent = text.parentElement;
    if (!parent || parent.closest('pre')) continue;
    let value = text.data;
    if (isBlock(text.previousSibling)) value = value.replace(/^\n+/, '');
    if (isBlock(text.nextSibling)) value = value.replace(/\n+$/, '');
    // only what the renderer puts between elements; a no-break space is content
    const whitespaceOnly = /^[ \t\n\r]*$/.test(value);
    const betweenBlocks =
      PURE_CONTAINERS.has(parent.tagName) ||
      parent === root ||
      ((text.previousSibling === null || isBlock(text.previousSibling)) &&
        (text.nextSibling === null || isBlock(text.nextSibling)) &&
        (isBlock(text.previousSibling) || isBlock(text.nextSibling)));
    if (value === '' || (whitespaceOnly && betweenBlocks)) {
      text.remove();
      continue;
    }
    value = value.replace(/\r?\n/g, ' ');
    if (value !== text.data) text.data = value;
  }
}
