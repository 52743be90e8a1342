import { expect, test } from 'vitest';
import { isReadHtmlBlock } from './raw-html-syntax';

test.each([
  ['the older editor\'s HTML', '<p>Hello <strong>x</strong> H<sub>2</sub>O</p><ul><li><p>a</p></li></ul>', true],
  ['an empty paragraph', '<p></p>', true],
  ['an indented paragraph', '<p data-indent="2" style="margin-left: 4rem;">x</p>', true],
  ['a styled table', '<table data-table-style="banded" class="kestry-table"><colgroup><col></colgroup><tbody><tr><td><p>c</p></td></tr></tbody></table>', true],
  ['an image figure', '<figure data-type="kestry-image"><div class="kestry-image-container"><img src="x"></div><figcaption></figcaption></figure>', true],
  ['a column group, old and new', '<div data-columns="2"><div data-column><p>a</p></div></div>', true],
  ['an entity and math', '<div data-type="kestry-block-entity" data-id="t"></div>', true],
  ['an inline entity alone on its line', '<span data-type="kestry-inline-entity" data-id="t"></span>', true],
  ['an image', '<img src="a.png" width="120">', true],
  ['a comment', '<!-- TODO -->', false],
  ['details', '<details>\n<summary>S</summary>', false],
  ['a closing tag', '</details>', false],
  ['a plain div', '<div align="center">\n<img src="a.png">\n</div>', false],
  ['a paragraph with an attribute the editor does not write', '<p align="center">x</p>', false],
  ['a heading holding a picture', '<h1><a href="x"><picture><source srcset="a"><img src="b"></picture></a></h1>', false],
  ['a paragraph holding a comment', '<p>x <!-- y --></p>', false],
  ['a script', '<script>alert(1)</script>', false],
  ['inline tags on a line of their own', '<b>\nbold\n</b>', false],
])('%s', (_name, html, read) => {
  expect(isReadHtmlBlock(html)).toBe(read);
});
