import MarkdownIt from 'markdown-it';
import { gfmStrikethrough } from './strikethrough-syntax';

/**
 * What a note text means, for tests: its HTML as markdown-it renders CommonMark with GitHub's
 * tables and strikethrough, in a form that two texts of the same meaning share. Attributes are
 * sorted, white space is collapsed outside `pre`, and the note format's own forms count as what
 * they stand for: an image figure as its image, an image alone in a paragraph as the image, an
 * HTML table as the pipe table it could be, an empty paragraph as nothing, a callout marker as
 * the bold label the loader makes of it.
 */
const md = new MarkdownIt({ html: true, linkify: false, breaks: false });
md.use(gfmStrikethrough);

const BLOCK = new Set([
  'address', 'article', 'aside', 'blockquote', 'details', 'div', 'dl', 'dd', 'dt', 'figcaption', 'figure', 'h1', 'h2',
  'h3', 'h4', 'h5', 'h6', 'hr', 'li', 'ol', 'p', 'pre', 'section', 'summary', 'table', 'tbody', 'td', 'th', 'thead', 'tr', 'ul',
]);

function unwrap(el: Element): void {
  el.replaceWith(...el.childNodes);
}

/** Elements that mean the same as another. */
const SAME_AS: Record<string, string> = { B: 'strong', I: 'em', DEL: 's', STRIKE: 's' };

function normalise(root: Element): void {
  for (const el of root.querySelectorAll(Object.keys(SAME_AS).join(','))) {
    const same = el.ownerDocument.createElement(SAME_AS[el.tagName]);
    same.append(...el.childNodes);
    el.replaceWith(same);
  }
  for (const figure of root.querySelectorAll('figure[data-type="kestry-image"], figure.kestry-image-figure')) {
    const img = figure.querySelector('img');
    const out = figure.ownerDocument.createElement('img');
    out.setAttribute('src', img?.getAttribute('src') ?? figure.getAttribute('data-src') ?? '');
    out.setAttribute('alt', img?.getAttribute('alt') ?? figure.getAttribute('data-alt') ?? '');
    const title = figure.getAttribute('title');
    if (title) out.setAttribute('title', title);
    figure.replaceWith(out);
  }
  for (const img of root.querySelectorAll('img')) {
    if (!img.getAttribute('title')) img.removeAttribute('title');
    img.removeAttribute('style');
  }
  for (const p of root.querySelectorAll('p')) {
    const content = [...p.childNodes].filter((n) => n.nodeType !== 3 || n.textContent!.trim() !== '');
    if (content.length === 0) p.remove();
    else if (content.length === 1 && (content[0] as Element).tagName === 'IMG') unwrap(p);
  }
  for (const el of root.querySelectorAll('thead, tbody, colgroup')) {
    if (el.tagName === 'COLGROUP') el.remove();
    else unwrap(el);
  }
  for (const cell of root.querySelectorAll('td, th')) {
    const align = (cell as HTMLElement).style?.textAlign || cell.getAttribute('data-align') || '';
    for (const name of [...cell.getAttributeNames()]) cell.removeAttribute(name);
    if (align && align !== 'left') cell.setAttribute('align', align);
    const only = cell.children.length === 1 && cell.childNodes.length === 1 ? cell.firstElementChild : null;
    if (only?.tagName === 'P') unwrap(only);
  }
  for (const el of root.querySelectorAll('table, tr')) for (const name of [...el.getAttributeNames()]) el.removeAttribute(name);
}

function serialise(node: Node, inPre: boolean): string {
  if (node.nodeType === 3) {
    const text = node.textContent ?? '';
    return inPre ? text : text.replace(/\s+/g, ' ');
  }
  if (node.nodeType === 8) return `<!--${node.textContent}-->`;
  if (node.nodeType !== 1) return '';
  const el = node as Element;
  const tag = el.tagName.toLowerCase();
  const attrs = el
    .getAttributeNames()
    .sort()
    .map((name) => ` ${name}="${el.getAttribute(name)}"`)
    .join('');
  const pre = inPre || tag === 'pre';
  const inner = [...el.childNodes].map((child) => serialise(child, pre)).join('');
  return `<${tag}${attrs}>${inner}</${tag}>`;
}

/** The meaning of a note text, as comparable HTML. */
export function renderedMeaning(text: string): string {
  const html = md.render(text).replace(/\[!(NOTE|TIP|IMPORTANT|WARNING|CAUTION)\]/gi, (_m, w: string) => `<strong>${w[0].toUpperCase()}${w.slice(1).toLowerCase()}:</strong>`);
  const root = document.createElement('div');
  root.innerHTML = html;
  normalise(root);
  let out = [...root.childNodes].map((child) => serialise(child, false)).join('');
  // white space next to a block's tags is layout, not content
  const blockTag = new RegExp(`\\s*(</?(?:${[...BLOCK].join('|')})(?: [^>]*)?>)\\s*`, 'g');
  out = out.replace(blockTag, '$1');
  // nor is white space that ends a block inside the inline elements closing there
  const blockEnd = new RegExp(`\\s+((?:</[a-z0-9-]+>)+)(?=$|</?(?:${[...BLOCK].join('|')})[ >])`, 'g');
  out = out.replace(blockEnd, '$1');
  return out.trim();
}
