import katex from 'katex';

export interface RenderedLatex {
  html: string;
  error?: string;
}

const escapeHtml = (s: string) =>
  s.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');

/** Typesets LaTeX; errors are reported, never thrown. Commands that load or link stay off. */
export function renderLatex(latex: string, displayMode: boolean): RenderedLatex {
  if (!latex.trim()) {
    const placeholder = displayMode ? 'Empty Equation (Click to edit)' : '[formula]';
    return { html: `<span class="kestry-math-placeholder">${placeholder}</span>` };
  }
  const options = { displayMode, output: 'htmlAndMathml' as const, strict: false, trust: false };
  try {
    return { html: katex.renderToString(latex, { ...options, throwOnError: true }) };
  } catch (strictError) {
    const message = strictError instanceof Error ? strictError.message : '';
    try {
      return { html: katex.renderToString(latex, { ...options, throwOnError: false }), error: message || undefined };
    } catch (error) {
      const text = (error instanceof Error && error.message) || 'Invalid LaTeX syntax';
      return { html: `<span class="kestry-math-error">${escapeHtml(text)}</span>`, error: text };
    }
  }
}
