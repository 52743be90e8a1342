/**
 * Strikethrough as GitHub reads it: text between one or two tildes ("~a~", "~~a~~"), the closing
 * run as long as the opening one; a run of three or more tildes is text. (markdown-it strikes
 * only between pairs, and reads "~~~a~~~" as a struck "~a~" of sorts.)
 */

interface Delimiter {
  marker: number;
  length: number;
  token: number;
  end: number;
  open: boolean;
  close: boolean;
}

interface Token {
  type: string;
  tag: string;
  nesting: number;
  markup: string;
  content: string;
}

interface StrikeState {
  src: string;
  pos: number;
  tokens: Token[];
  tokens_meta: Array<{ delimiters?: Delimiter[] } | null>;
  delimiters: Delimiter[];
  push(type: string, tag: string, nesting: number): Token;
  scanDelims(start: number, canSplitWord: boolean): { can_open: boolean; can_close: boolean; length: number };
}

interface Ruler {
  at(name: string, fn: (state: StrikeState, silent?: boolean) => boolean | void): void;
}

const TILDE = 0x7e;
// one tilde pairs with one tilde only: its delimiters go under a marker of their own
const SINGLE = -TILDE;

function tokenize(state: StrikeState, silent?: boolean): boolean {
  if (silent || state.src.charCodeAt(state.pos) !== TILDE) return false;
  const scanned = state.scanDelims(state.pos, true);
  const token = state.push('text', '', 0);
  token.content = state.src.slice(state.pos, state.pos + scanned.length);
  if (scanned.length <= 2) {
    state.delimiters.push({
      marker: scanned.length === 1 ? SINGLE : TILDE,
      // no "rule of 3", which is for emphasis
      length: 0,
      token: state.tokens.length - 1,
      end: -1,
      open: scanned.can_open,
      close: scanned.can_close,
    });
  }
  state.pos += scanned.length;
  return true;
}

function pairUp(state: StrikeState, delimiters: Delimiter[]): void {
  for (const start of delimiters) {
    if ((start.marker !== TILDE && start.marker !== SINGLE) || start.end === -1) continue;
    const end = delimiters[start.end];
    const markup = start.marker === TILDE ? '~~' : '~';
    for (const [index, type, nesting] of [
      [start.token, 's_open', 1],
      [end.token, 's_close', -1],
    ] as const) {
      const token = state.tokens[index];
      token.type = type;
      token.tag = 's';
      token.nesting = nesting;
      token.markup = markup;
      token.content = '';
    }
  }
}

function postProcess(state: StrikeState): void {
  pairUp(state, state.delimiters);
  for (const meta of state.tokens_meta) if (meta?.delimiters) pairUp(state, meta.delimiters);
}

export function gfmStrikethrough(md: unknown): void {
  const inline = (md as { inline: { ruler: Ruler; ruler2: Ruler } }).inline;
  inline.ruler.at('strikethrough', tokenize);
  inline.ruler2.at('strikethrough', postProcess);
}
