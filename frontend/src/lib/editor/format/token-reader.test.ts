import { describe, expect, test } from 'vitest';
import { isSelfContainedHtml } from './html-balance';
import { readBothWays, reload } from './testing';
import { noteSection } from '../../../../../bench/editor_bench_note.mjs';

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
  ['an unclosed <u> spanning blocks, kept as source', 'a <u>b\n\nc</u> d\n\ne', 'tokens'],
  ['an unclosed <div> spanning blocks, kept as source', '<div>\nx\n\n- y\n\n</div>', 'tokens'],
  ['an unended comment, kept as source', '<!-- note\n\nstill a comment', 'tokens'],
  ['an unclosed <p> spanning blocks', '<p>a\n\nb</p>\n\nc', 'html'],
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
  ['items opening with a block, and an empty item', '- ```\n  c\n  ```\n- # h\n- - n\n-\n- > q', 'tokens'],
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

test('the editor benchmark\'s note, as written and as stored, reads the same from its tokens', () => {
  const text = [1, 2, 3].map(noteSection).join('\n\n');
  for (const form of [text, reload(text)]) {
    const { fromTokens, fromDom } = readBothWays(form);
    expect(fromTokens).not.toBeNull();
    expect(fromTokens).toEqual(fromDom);
  }
});
