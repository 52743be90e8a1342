/**
 * The few parts of the Markdown reader (markdown-it, owned by tiptap-markdown) that our syntax
 * rules touch. Declared here so the rules do not depend on a second copy of its typings.
 */

export interface MdToken {
  type: string;
  content: string;
  block: boolean;
  map: [number, number] | null;
  markup: string;
  info: string;
  attrGet(name: string): string | null;
}

export interface MdBlockState {
  src: string;
  bMarks: number[];
  eMarks: number[];
  tShift: number[];
  sCount: number[];
  blkIndent: number;
  line: number;
  push(type: string, tag: string, nesting: number): MdToken;
  getLines(begin: number, end: number, indent: number, keepLastLF: boolean): string;
  isEmpty(line: number): boolean;
}

export interface MdInlineState {
  src: string;
  pos: number;
  posMax: number;
  push(type: string, tag: string, nesting: number): MdToken;
}

export interface MdDelimiterScan {
  can_open: boolean;
  can_close: boolean;
}

export interface MdInlineStateConstructor {
  new (src: string, md: unknown, env: unknown, tokens: unknown[]): MdInlineState & {
    scanDelims(start: number, canSplitWord: boolean): MdDelimiterScan;
  };
}

type BlockRule = (state: MdBlockState, startLine: number, endLine: number, silent: boolean) => boolean;
type InlineRule = (state: MdInlineState, silent: boolean) => boolean;

export interface MdRuler<R> {
  before(beforeName: string, ruleName: string, fn: R, options?: { alt?: string[] }): void;
  after(afterName: string, ruleName: string, fn: R, options?: { alt?: string[] }): void;
}

export interface MarkdownIt {
  block: { ruler: MdRuler<BlockRule> };
  inline: { ruler: MdRuler<InlineRule>; State: MdInlineStateConstructor };
  renderer: { rules: Record<string, ((tokens: MdToken[], idx: number) => string) | undefined> };
  utils: { escapeHtml(text: string): string };
  render(src: string): string;
  use(plugin: (md: MarkdownIt) => void): MarkdownIt;
}
