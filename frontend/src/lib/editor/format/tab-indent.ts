import { closesFence, openingFence } from './code-regions';
import { indentedParagraphHtml } from './own-elements';

const PASSES = /^(- |\* |\+ |\d+\. |> |\||<)/;

/** Lines that start with tabs (outside code) become indented paragraphs, one level per tab. */
export function tabIndentToParagraphs(text: string): string {
  let fence: string | null = null;
  let inHtmlCode = false;
  return text
    .split('\n')
    .map((line) => {
      if (fence) {
        if (closesFence(line, fence)) fence = null;
        return line;
      }
      const opened = openingFence(line);
      if (opened) {
        fence = opened;
        return line;
      }
      if (inHtmlCode || /<pre|<code/i.test(line)) {
        inHtmlCode = !/<\/pre>|<\/code>/i.test(line);
        return line;
      }
      const m = /^(\t+)(.*)$/.exec(line);
      if (!m) return line;
      const rest = m[2];
      if (rest.trim() === '' || PASSES.test(rest.trim())) return line;
      return indentedParagraphHtml(Math.min(m[1].length, 8), rest);
    })
    .join('\n');
}
