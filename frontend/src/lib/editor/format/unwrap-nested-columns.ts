import { oneLineHtml } from './own-elements';

/**
 * Column groups never nest; notes written by older versions sometimes nested them. Each nested
 * group is dissolved into the column that holds it.
 */

const MARKERS = /column-group|data-columns|data-type="column"|data-column|kestry-column/;
const GROUP_OPEN =
  /<div\b(?=[^>]*(?:data-type\s*=\s*(?:"column-group"|'column-group')|data-columns\b|class\s*=\s*(?:"[^"]*\bkestry-column-group\b[^"]*"|'[^']*\bkestry-column-group\b[^']*')))[^>]*>/gi;
const DIV_TAG = /<(\/?)div\b[^>]*>/gi;

const GROUP_SELECTOR = '[data-type="column-group"], [data-columns], .kestry-column-group';
const COLUMN_SELECTOR = '[data-type="column"], [data-column], .kestry-column';
const CONTAINER_SELECTOR = `${GROUP_SELECTOR}, ${COLUMN_SELECTOR}`;

function elementEnd(text: string, from: number): number {
  DIV_TAG.lastIndex = from;
  let depth = 0;
  for (let m = DIV_TAG.exec(text); m; m = DIV_TAG.exec(text)) {
    depth += m[1] ? -1 : 1;
    if (depth === 0) return m.index + m[0].length;
  }
  return -1;
}

function repair(html: string): string {
  const host = document.createElement('div');
  host.innerHTML = html;
  for (let pass = 0; pass < 20; pass++) {
    const nested = [...host.querySelectorAll(GROUP_SELECTOR)].filter(
      (g) => g.parentElement?.closest(CONTAINER_SELECTOR) != null,
    );
    if (nested.length === 0) break;
    for (const group of nested) {
      if (!group.isConnected) continue;
      const columns = [...group.children].filter((c) => c.matches(COLUMN_SELECTOR));
      const sources = columns.length ? columns : [group];
      for (const source of sources) {
        while (source.firstChild) group.parentNode!.insertBefore(source.firstChild, group);
      }
      group.remove();
    }
  }
  return host.innerHTML;
}

export function unwrapNestedColumns(text: string): string {
  if (!MARKERS.test(text)) return text;
  let out = '';
  let pos = 0;
  GROUP_OPEN.lastIndex = 0;
  for (let m = GROUP_OPEN.exec(text); m; m = GROUP_OPEN.exec(text)) {
    const start = m.index;
    const end = elementEnd(text, start);
    out += text.slice(pos, start);
    if (end < 0) {
      out += m[0];
      pos = start + m[0].length;
      GROUP_OPEN.lastIndex = pos;
      continue;
    }
    const element = text.slice(start, end);
    const groups = element.match(new RegExp(GROUP_OPEN.source, 'gi'))?.length ?? 0;
    if (groups > 1) {
      try {
        out += oneLineHtml(repair(element));
      } catch (error) {
        console.error('Failed to unwrap legacy nested columns:', error);
        out += element;
      }
    } else {
      out += element;
    }
    pos = end;
    GROUP_OPEN.lastIndex = end;
  }
  return out + text.slice(pos);
}
