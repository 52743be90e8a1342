import type { MdInlineStateConstructor } from './markdown-it-types';

/**
 * Emphasis delimiters ("**", "*", "~~") are only read as such where CommonMark lets them open
 * or close, which depends on the characters on both sides: `a**(b)**` is not bold. The writer
 * puts a placeholder where each delimiter goes and, once the inline content is written, writes
 * each pair as its delimiters where both are accepted there, else as the HTML element of the
 * mark (which the reader takes anywhere), so that what is written always reads back the same.
 */

/** The element of each emphasis mark, where its delimiters would not be read. */
export const EMPHASIS_HTML: Record<string, string> = { bold: 'strong', italic: 'em', strike: 's' };

// noncharacters: reserved for a program's internal use, never in a note
const OPEN = '\uFDD0';
const CLOSE = '\uFDD2';
const END = '\uFDD1';
const PLACEHOLDER = /\uFDD0(\d+)\uFDD1|\uFDD2(\d+)\uFDD1/g;
const ANY_PLACEHOLDER_CHAR = /[\uFDD0-\uFDD2]/;

type Form = 'markdown' | 'html' | 'none';

interface Pair {
  delimiter: string;
  tag: string;
}

/** The emphasis pairs of one inline content, in the order they open. */
export class EmphasisPairs {
  readonly pairs: Pair[] = [];
  private readonly stack: number[] = [];
  private readonly disabled: boolean;

  /** `text`: the content's text; one holding a placeholder character is written with plain delimiters. */
  constructor(text = '') {
    this.disabled = ANY_PLACEHOLDER_CHAR.test(text);
  }

  get used(): boolean {
    return this.pairs.length > 0;
  }

  /** The placeholder of an opening delimiter, or null where the plain delimiter is to be written. */
  open(delimiter: string, tag: string): string | null {
    if (this.disabled) return null;
    this.stack.push(this.pairs.length);
    this.pairs.push({ delimiter, tag });
    return OPEN + (this.pairs.length - 1) + END;
  }

  /** The placeholder closing the innermost open pair (marks close in the order opposite to opening). */
  close(): string | null {
    const index = this.stack.pop();
    return index === undefined ? null : CLOSE + index + END;
  }
}

interface Placed {
  pair: number;
  open: boolean;
  at: number;
}

function write(text: string, pairs: readonly Pair[], forms: readonly Form[], placed: Placed[] | null): string {
  let out = '';
  let last = 0;
  PLACEHOLDER.lastIndex = 0;
  for (let m = PLACEHOLDER.exec(text); m; m = PLACEHOLDER.exec(text)) {
    out += text.slice(last, m.index);
    last = m.index + m[0].length;
    const open = m[1] !== undefined;
    const pair = Number(open ? m[1] : m[2]);
    const form = forms[pair];
    placed?.push({ pair, open, at: out.length });
    if (form === 'markdown') out += pairs[pair].delimiter;
    else if (form === 'html') out += open ? `<${pairs[pair].tag}>` : `</${pairs[pair].tag}>`;
  }
  return out + text.slice(last);
}

/** The written inline text with each placeholder replaced by the form its pair can take. */
export function resolveEmphasis(text: string, emphasis: EmphasisPairs, InlineState: MdInlineStateConstructor): string {
  const { pairs } = emphasis;
  const forms: Form[] = pairs.map(() => 'markdown');
  // a pair around nothing (its content was all white space, written outside it) is left out
  for (let i = 0; i < pairs.length; i++) if (text.includes(OPEN + i + END + CLOSE + i + END)) forms[i] = 'none';
  // an element written for one pair changes what stands next to the others: again until all hold
  for (let round = 0; round <= pairs.length; round++) {
    const placed: Placed[] = [];
    const out = write(text, pairs, forms, placed);
    const state = new InlineState(out, null, null, []);
    let changed = false;
    for (const { pair, open, at } of placed) {
      if (forms[pair] !== 'markdown') continue;
      const marker = pairs[pair].delimiter[0];
      // a run of delimiters is judged as a whole, from its first character
      let start = at;
      while (start > 0 && out[start - 1] === marker) start--;
      const scan = state.scanDelims(start, true);
      if (!(open ? scan.can_open : scan.can_close)) {
        forms[pair] = 'html';
        changed = true;
      }
    }
    if (!changed) return out;
  }
  return write(text, pairs, pairs.map(() => 'html'), null);
}
