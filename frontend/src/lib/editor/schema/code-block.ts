import CodeBlock from '@tiptap/extension-code-block';
import { textblockTypeInputRule } from '@tiptap/core';
import { common, createLowlight } from 'lowlight';
import { codeHighlightPlugin } from './code-highlight';

export const lowlight = createLowlight(common);

/** "```" and an optional language, typed at the start of a block. */
const FENCE_INPUT = /^```([a-z0-9_+-]*)[\s\n]$/i;
const FENCE_TEXT = /^```([a-z0-9_+-]*)$/i;

interface CodeTokens {
  core: { ruler: { push(name: string, rule: (state: { tokens: Array<{ type: string; content: string }> }) => void): void } };
  set(options: { langPrefix: string }): void;
}

/**
 * The Markdown reader ends the text of fenced code with a line break that is not part of the
 * code; it goes at the token, so code written as HTML (in columns) keeps a final line break of its own.
 */
function dropFenceFinalLineBreak(md: CodeTokens): void {
  md.core.ruler.push('kestry_code_final_line_break', (state) => {
    for (const token of state.tokens) {
      if ((token.type === 'fence' || token.type === 'code_block') && token.content.endsWith('\n')) {
        token.content = token.content.slice(0, -1);
      }
    }
  });
}

export const KestryCodeBlock = CodeBlock.extend({
  addStorage() {
    return {
      markdown: {
        parse: {
          setup(md: CodeTokens) {
            md.set({ langPrefix: 'language-' });
            dropFenceFinalLineBreak(md);
          },
        },
      },
    };
  },

  addProseMirrorPlugins() {
    return [...(this.parent?.() ?? []), codeHighlightPlugin(this.name, lowlight)];
  },

  addInputRules() {
    return [
      textblockTypeInputRule({
        find: FENCE_INPUT,
        type: this.type,
        getAttributes: (match) => ({ language: match[1] || null }),
      }),
    ];
  },

  addKeyboardShortcuts() {
    const inherited = this.parent?.() ?? {};
    return {
      ...inherited,
      // "```lang" and Enter make a code block as a space after it does
      Enter: (props) => {
        const { editor } = props;
        const { $from, empty } = editor.state.selection;
        const atEnd = empty && $from.parent.type.name === 'paragraph' && $from.parentOffset === $from.parent.content.size;
        const m = atEnd ? FENCE_TEXT.exec($from.parent.textContent) : null;
        if (!m) return inherited.Enter?.(props) ?? false;
        return editor
          .chain()
          .command(({ tr }) => {
            tr.delete($from.start(), $from.end());
            return true;
          })
          .setNode(this.name, { language: m[1] || null })
          .run();
      },
    };
  },
}).configure({ defaultLanguage: null, languageClassPrefix: 'language-' });
