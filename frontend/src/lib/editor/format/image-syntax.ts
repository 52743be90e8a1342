import { INLINE_IMAGE_TYPE } from '../schema/inline-image';

interface Token {
  type: string;
  content: string;
  children: Token[] | null;
  attrSet(name: string, value: string): void;
}

interface CoreState {
  tokens: Token[];
  env: object;
}

interface Renderer {
  renderer: { renderInlineAsText(tokens: Token[], options: unknown, env: object): string };
  options: unknown;
}

const isBlank = (token: Token) => (token.type === 'text' && token.content.trim() === '') || token.type === 'softbreak';

/** Whether the inline content is one image and nothing else (white space aside). */
function aloneImage(children: readonly Token[]): boolean {
  const content = children.filter((child) => !isBlank(child));
  return content.length === 1 && content[0].type === 'image';
}

/**
 * An image alone in its paragraph is an image block; any other image (among text, in a link,
 * a heading or a table cell) is marked to be read as an inline image.
 */
function markInlineImages(md: Renderer, state: CoreState): void {
  state.tokens.forEach((token, i) => {
    if (token.type !== 'inline' || !token.children) return;
    if (state.tokens[i - 1]?.type === 'paragraph_open' && aloneImage(token.children)) return;
    for (const child of token.children) {
      if (child.type !== 'image') continue;
      child.attrSet('data-type', INLINE_IMAGE_TYPE);
      // the text the renderer would give the image as its alt, for readers of the tokens
      child.attrSet('alt', md.renderer.renderInlineAsText(child.children ?? [], md.options, state.env));
    }
  });
}

export function imageSyntax(md: unknown): void {
  const it = md as Renderer & { core: { ruler: { push(name: string, fn: (state: CoreState) => void): void } } };
  it.core.ruler.push('kestry_inline_images', (state) => markInlineImages(it, state));
}
