// The formulas of an exported page, typeset for print. The printer loads no fonts and runs no
// script, so formulas go out as MathML, which the web view draws on its own. A formula that
// cannot be typeset stays as its source.
import katex from 'katex';
import { decodeAttrText } from '$lib/editor/format/uri-text';

const DISPLAY = /\$\$[ \t]*\n?[ \t]*([\s\S]+?)[ \t]*\n?[ \t]*\$\$/g;
/** Not after a backslash, no blank at either end, on one line, no "$" inside. */
const INLINE = /(?<!\\)\$([^\s$](?:[^$\n]*[^\s$])?)\$/g;
const DISPLAY_STYLE = 'text-align: center; margin: 18px 0; overflow-x: auto;';

/** The formula's MathML, or null when it cannot be typeset. */
function typeset(latex: string, displayMode: boolean): string | null {
  try {
    const html = katex.renderToString(latex, { displayMode, output: 'mathml', throwOnError: false, trust: false });
    return html.includes('katex-error') ? null : html;
  } catch {
    return null;
  }
}

function displayBlock(doc: Document, latex: string): HTMLElement {
  const html = typeset(latex, true);
  const block = doc.createElement('div');
  if (html === null) {
    block.textContent = latex;
    return block;
  }
  block.className = 'kestry-print-math';
  block.setAttribute('style', DISPLAY_STYLE);
  block.innerHTML = html;
  return block;
}

function inlineFormula(doc: Document, latex: string, source: string): Node {
  const html = typeset(latex, false);
  if (html === null) return doc.createTextNode(source);
  const span = doc.createElement('span');
  span.className = 'kestry-print-math-inline';
  span.innerHTML = html;
  return span;
}

/** The nodes of a text with its "$" formulas typeset, or null when it holds none. */
function typesetText(doc: Document, text: string): Node[] | null {
  const pieces: Node[] = [];
  let found = false;
  const inline = (part: string) => {
    let last = 0;
    for (const match of part.matchAll(INLINE)) {
      found = true;
      if (match.index > last) pieces.push(doc.createTextNode(part.slice(last, match.index)));
      pieces.push(inlineFormula(doc, match[1], match[0]));
      last = match.index + match[0].length;
    }
    if (last < part.length) pieces.push(doc.createTextNode(part.slice(last)));
  };
  let last = 0;
  for (const match of text.matchAll(DISPLAY)) {
    found = true;
    inline(text.slice(last, match.index));
    pieces.push(displayBlock(doc, match[1]));
    last = match.index + match[0].length;
  }
  inline(text.slice(last));
  return found ? pieces : null;
}

/** Typesets the formulas under `root`: "$$" and "$" in its text, and the editor's math elements. */
export function typesetFormulas(root: ParentNode & Node): void {
  const doc = root.ownerDocument ?? (root as Document);
  const walker = doc.createTreeWalker(root, NodeFilter.SHOW_TEXT, {
    // Code shows dollar signs as they are written.
    acceptNode: (node) => (node.parentElement?.closest('code, pre') ? NodeFilter.FILTER_REJECT : NodeFilter.FILTER_ACCEPT),
  });
  const texts: Text[] = [];
  while (walker.nextNode()) texts.push(walker.currentNode as Text);
  for (const text of texts) {
    if (!text.data.includes('$')) continue;
    const pieces = typesetText(doc, text.data);
    if (pieces) text.replaceWith(...pieces);
  }
  for (const el of root.querySelectorAll('div[data-type="math-block"]')) {
    el.replaceWith(displayBlock(doc, decodeAttrText(el.getAttribute('data-latex'))));
  }
  for (const el of root.querySelectorAll('span[data-type="math-inline"]')) {
    const latex = decodeAttrText(el.getAttribute('data-latex'));
    el.replaceWith(inlineFormula(doc, latex, latex));
  }
}

/** The HTML text with its formulas typeset. */
export function typesetHtml(html: string): string {
  const template = document.createElement('template');
  template.innerHTML = html;
  typesetFormulas(template.content);
  return template.innerHTML;
}
