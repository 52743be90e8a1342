import CodeBlockLowlight from '@tiptap/extension-code-block-lowlight';
import { textblockTypeInputRule } from '@tiptap/core';
import { common, createLowlight } from 'lowlight';

export const lowlight = createLowlight(common);

/** "```" and an optional language, typed at the start of a block. */
const FENCE_INPUT = /^```([a-z0-9_+-]*)[\s\n]$/i;
const FENCE_TEXT = /^```([a-z0-9_+-]*)$/i;

export const KestryCodeBlock = CodeBlockLowlight.extend({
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
}).configure({ lowlight, defaultLanguage: null, languageClassPrefix: 'language-' });
