import { describe, expect, it } from 'vitest';
import { exportFileName, printableHtml } from './printable-note';
import { typesetHtml } from './print-typesetting';

const mathIn = (html: string) => {
  const template = document.createElement('template');
  template.innerHTML = html;
  return [...template.content.querySelectorAll('math')];
};
const textOf = (html: string) => {
  const template = document.createElement('template');
  template.innerHTML = html;
  return template.content.textContent ?? '';
};

describe('typesetting for print', () => {
  it.each([
    ['two prices on one line', '<p>It costs $5 and $10 today.</p>', 0],
    ['an inline formula', '<p>Area $x^2$ here</p>', 1],
    ['an escaped sign', '<p>Not \\$x$ this</p>', 0],
    ['a formula with a blank at its end', '<p>$x $</p>', 0],
    ['one across lines', '<p>$a\nb$</p>', 0],
    ['a display formula with line breaks', '<p>$$\n  \\frac{a}{b}\n$$</p>', 1],
    ['a display formula and an inline one', '<p>$$a+b$$ then $c$</p>', 2],
    ['the editor\'s math block', `<div data-type="math-block" data-latex="${encodeURIComponent('\\sum_i i')}"></div>`, 1],
    ['the editor\'s inline math', `<p>so <span data-type="math-inline" data-latex="${encodeURIComponent('y^{2}')}"></span></p>`, 1],
    ['dollars in code', '<pre><code>echo $a$b</code></pre>', 0],
  ])('%s', (_, html, formulas) => {
    expect(mathIn(typesetHtml(html))).toHaveLength(formulas);
  });

  it('keeps the prices as they were written', () => {
    expect(typesetHtml('<p>It costs $5 and $10 today.</p>')).toBe('<p>It costs $5 and $10 today.</p>');
  });

  it('centres a display formula with room above and below', () => {
    const template = document.createElement('template');
    template.innerHTML = typesetHtml('<p>$$x$$</p>');
    const block = template.content.querySelector<HTMLElement>('.kestry-print-math')!;
    expect([block.style.textAlign, block.style.marginTop, block.style.marginBottom, block.style.overflowX]).toEqual(['center', '18px', '18px', 'auto']);
    expect(block.querySelector('math')?.getAttribute('display')).toBe('block');
  });

  it.each([
    ['inline', '<p>bad $\\frac{a$ end</p>', '$\\frac{a$'],
    ['display', '<p>$$\\begin{x}$$</p>', '\\begin{x}'],
    ['a math block', `<div data-type="math-block" data-latex="${encodeURIComponent('\\left(')}"></div>`, '\\left('],
  ])('keeps a broken %s formula as its source', (_, html, source) => {
    const out = typesetHtml(html);
    expect(mathIn(out)).toHaveLength(0);
    expect(textOf(out)).toContain(source);
  });
});

describe('the exported page', () => {
  it('renders the stored text with its headings and typeset math, and no script', () => {
    const html = printableHtml('# Plan\n\nThe area is $x^2$.\n\n$$\nE = mc^2\n$$\n\n<script>alert(1)</script>\n');
    const template = document.createElement('template');
    template.innerHTML = html;
    expect(template.content.querySelector('h1')?.textContent).toBe('Plan');
    expect(template.content.querySelectorAll('math')).toHaveLength(2);
    expect(template.content.querySelector('script')).toBeNull();
    expect(html).not.toContain('# Plan');
  });

  it('sends an empty page as an empty document', () => {
    expect(printableHtml('  \n')).toBe('<p>Empty document</p>');
  });

  it.each([
    ['two words', 'two_words.pdf'],
    ['Meeting  Notes\tQ3', 'meeting_notes_q3.pdf'],
    ['Kestry Document', 'kestry_document.pdf'],
  ])('names %j %j', (title, name) => {
    expect(exportFileName(title)).toBe(name);
  });
});
