import { describe, expect, test } from 'vitest';
import { isSelfContainedHtml } from './htmlBalance';
import { readBothWays, reload } from './testing';

/**
 * Texts at the edges of what the token reader reads itself: HTML it hands to the HTML reader
 * block by block, HTML that may carry into later blocks (the whole text read as HTML), and
 * Markdown whose white space and structure the HTML reader treats in its own ways.
 */
const EDGES: Array<[string, string, 'tokens' | 'html']> = [
  ['inline HTML in a paragraph', 'a <u>b</u> c\n\nnext **x**', 'tokens'],
  ['inline HTML crossing Markdown marks', 'a <u>**x</u>** y\n\nb', 'html'],
  ['styled inline HTML and a comment in text', '<span style="font-weight: bold">b</span> <u>**x**</u>\n\na <!-- c --> d', 'tokens'],
  [
    'inline entities and math elements in a tight item and a cell',
    '- <span data-type="kestry-inline-entity" data-entity-type="task" data-id="t_1" data-title="T"></span> x\n\n| <span data-type="math-inline" data-latex="y"></span> |\n| --- |',
    'tokens',
  ],
  ['an unclosed <u> spanning blocks', 'a <u>b\n\nc</u> d\n\ne', 'html'],
  ['an unclosed <div> spanning blocks', '<div>\nx\n\n- y\n\n</div>', 'html'],
  ['an unended comment', '<!-- note\n\nstill a comment', 'html'],
  ['HTML in a list item and in a quote', '- a <i>b</i>\n  - c\n- d\n\n> x <b>y</b>\n>\n> z', 'tokens'],
  ['text after an HTML block at the top', 'para\n\n<div></div>\nloose text\n\n- item', 'tokens'],
  ['a text of HTML blocks only', '<p data-indent="1">a</p>\n\n<div data-type="math-block" data-latex="x"></div>', 'tokens'],
  ['the empty text', '', 'tokens'],
  ['nested lists mixing task items, loose and tight', '- a\n  - [ ] b\n  - c\n  - [x] d\n- [ ] e\n\n  more\n- f\n\n1. [ ] in order\n2. two', 'tokens'],
  ['task text opening with marks or spaces', '- [ ] **bold** rest\n- [x]  two spaces\n- [ ] `code`', 'tokens'],
  ['white space alone where a paragraph is supplied', '- &#32;**a**\n- ` `x\n\n| &#32;`y` | ` ` |\n| --- | --- |', 'tokens'],
  ['soft and hard breaks', 'one\ntwo  \nthree\\\nfour\n\n# head\\\nline\n\n- item\n  next\\\n  last', 'tokens'],
  ['a cell with marks, escaped bars and math', '| **a** \\| b | `c\\|d` |\n| :-: | --: |\n| $x$ y | ~~z~~ [l](https://x.example "t") |', 'tokens'],
  ['entities and math next to text', 'AT&amp;T&copy;$x$y &#32; $$z$$ end &#13; \\$5', 'tokens'],
  ['code of line breaks only', '```\n\n\n```\n\n```js\n\n  \n```\n\n    indented\n\n~~~\n\t\n~~~', 'tokens'],
  ['images in text, a heading and a cell', 'before ![a](https://x.example/i.png "t") after\n\n## ![h](https://x.example/h.png)\n\n| ![c](https://x.example/c.png) |\n| --- |', 'tokens'],
  ['math and code in a task item', '- [ ] t\n  $$\n  x\n  $$\n- [x] u\n  ```\n  c\n  ```', 'tokens'],
];

describe('the token reader reads as the HTML reader does', () => {
  test.each(EDGES)('%s', (_name, text, reader) => {
    const { fromTokens, fromDom } = readBothWays(text);
    if (reader === 'html') {
      expect(fromTokens).toBeNull();
    } else {
      expect(fromTokens).not.toBeNull();
      expect(fromTokens).toEqual(fromDom);
    }
  });
});

describe('HTML that closes within its block', () => {
  test.each([
    ['elements, attributes holding ">", a void element', '<p data-x="a>b">x <u>y</u><br></p>', true],
    ['an image, a self-closing rule, a comment', '<div><img src="i.png"><hr/><!-- c --></div>', true],
    ['an unclosed paragraph', '<p>a', false],
    ['a stray end tag', '</div>', false],
    ['misnested elements', '<b><i>x</b></i>', false],
    ['an unended attribute value', '<div title="open>', false],
    ['a script', '<script>x</script>', false],
    ['an unended comment', '<!-- open', false],
    ['a long unended tag, answered at once', '<a ' + 'b=c '.repeat(2000) + 'd="e"'.repeat(2000), false],
  ])('%s', (_name, html, closed) => {
    expect(isSelfContainedHtml(html)).toBe(closed);
  });
});

/** A section of the editor benchmark's note: every construct of the format. */
function benchSection(i: number): string {
  return [
    `# Section ${i}`,
    `Paragraph ${i} with **bold**, *italic*, ~~strike~~, \`code\`, <u>under</u>, a [link](https://example.org/${i} "Title ${i}") and <https://example.org/${i}>. ` +
      `Where $x^${i % 9}$ holds, and $1,234.50$ stays an amount, with an escaped \\* star.`,
    `## Tasks ${i}`,
    `- [ ] open item ${i}\n  - [x] done nested\n- [x] also done`,
    `- bullet a\n  - bullet b\n    - bullet c\n- bullet d`,
    ` 9. nine\n10. ten`,
    `> quoted ${i}\n>\n> second line`,
    `| Name | Value | Note |\n| --- | --- | --- |\n| row ${i} | ${i} | **bold** |\n| other | 2 | \`code\` |`,
    '```ts\n' + `const value${i} = compute(${i});\n\n// two lines\nexport default value${i};` + '\n```',
    `$$\n\\frac{a_{${i}}}{b} + \\sum_{k=0}^{n} k\n$$`,
    `<p data-indent="2" style="margin-left: 4rem;">deep ${i}</p>`,
    `see <span data-type="kestry-inline-entity" data-entity-type="task" data-id="task_${i}_abcde" data-title="Task%20${i}"` +
      ` data-date="2025-01-02" data-completed="false" data-priority="high" data-original-text="" data-forward-shell="false"></span> now`,
    `<div data-type="kestry-block-entity" data-entity-type="event" data-id="ev_${i}_abcde" data-title="Meet%20${i}" data-description="Room%203"` +
      ` data-date="2025-01-02T09:00" data-completed="false" data-priority="none" data-original-text="" data-forward-shell="false"></div>`,
    `<table data-table-style="banded" class="kestry-table table-style-banded" data-header-row="true" data-header-col="false" data-banded-rows="true">` +
      `<tbody><tr><th><p>h${i}</p></th><th><p>h2</p></th></tr><tr><td data-background-color="#ff0000" data-align="center"><p>x</p></td><td><p>y</p></td></tr></tbody></table>`,
    `<div data-type="column-group" data-layout="split1-2" class="kestry-column-group layout-split1-2">` +
      `<div data-type="column" data-width="33.333%" class="kestry-column"><p>left ${i}</p></div>` +
      `<div data-type="column" data-width="66.666%" class="kestry-column"><p>right ${i} with <strong>bold</strong></p></div></div>`,
    `above\n\n---\n\nbelow`,
  ].join('\n\n');
}

test('the editor benchmark\'s note, as written and as stored, reads the same from its tokens', () => {
  const text = [1, 2, 3].map(benchSection).join('\n\n');
  for (const form of [text, reload(text)]) {
    const { fromTokens, fromDom } = readBothWays(form);
    expect(fromTokens).not.toBeNull();
    expect(fromTokens).toEqual(fromDom);
  }
});
