import { describe, expect, test } from 'vitest';
import { renderedMeaning } from './rendering-testing';
import { expectSameReadings, reload } from './testing';

/**
 * Markdown as users bring it from other tools. Each text, loaded and saved, gives a stored text
 * that loading and saving gives back unchanged, and that means what the text meant: markdown-it
 * renders both the same, up to the format's own forms (see `renderedMeaning`).
 */
const ORDINARY: Array<[string, string]> = [
  ['links, references, a figure', '[a](<b>c)\n\n[foo][bar][baz]\n[foo][bar][baz]\n\n[bar]: /url2\n[baz]: /url1\n![foo](/url "title")'],
  ['bold around two links, ending the note', '**[Docs](/docs) [API](/api)**'],
  ['bold around punctuation inside a word', 'a**(b)**c and *[x]*y'],
  ['a hard break as a backslash', 'Line one\\\nline two'],
  ['a hard break as two spaces', 'two  \nthree'],
  ['a backslash ending the text and a code span', 'a real \\\\ backslash \\\n\n`C:\\`'],
  ['a link whose text is code', 'See [`npm install`](https://x.example/i)'],
  ['a badge', '[![build](b.svg)](https://x.example)'],
  ['adjacent badges', '[![a](a.svg)](https://x.example/a)[![b](b.svg)](https://x.example/b)'],
  ['code inside bold', '**Run `make` now**'],
  ['other schemes', '<obsidian://open?vault=x> <vscode://file/a> [chat](irc:example)'],
  ['an empty target', '[t]()'],
  ['an image in text', 'Text with ![icon](i.png "the icon") inline.'],
  ['one tilde strikes, three do not', '~single~ and ~~double~~ and ~~~not~~~'],
  ['emphasis across code after a block', 'Text\n\n*x `b` y*\n\n## Next'],
  ['blocks opening list items', '- ```js\n  let a = 1;\n  ```\n- # Title\n- > quoted\n- - nested\n  - again'],
  ['two blank lines in a numbered list', '1. one\n\n\n2. two\n\n\n3. three'],
  ['two blank lines in indented code', 'text\n\n    code\n\n\n    more code'],
  ['items indented past their marker, with code', '1.  first\n\n        indented code\n\n2.  second\n\n    ```\n    fenced\n      deeper\n    ```'],
  ['an empty item', '- a\n-\n- c'],
  ['a list from 0', '0. zero\n1. one'],
  ['list-like lines in indented code', 'Example:\n\n    -   not an item\n    1.  nor this'],
  ['an HTML comment, alone and in text', '<!-- TODO -->\n\nSome <!-- hidden --> text.'],
  ['details with a summary', '<details>\n<summary>More</summary>\n\nThe **body**.\n\n</details>'],
  ['inline tags without marks', 'Press <kbd>Ctrl</kbd>+<kbd>C</kbd>: H<sub>2</sub>O, x<sup>2</sup>, <mark>marked</mark>, <abbr title="HyperText">HTML</abbr>, <foo-bar>?</foo-bar>'],
  ['tags that keep their marks', '<u>under</u>, <del>gone</del>, <s>struck</s>, <b>bold</b> and <em>em</em>'],
  ['a tag left open', 'a <span>b\n\nc</span> d'],
  ['HTML blocks of other tools', '<div align="center">\n  <img src="logo.png" width="120">\n</div>\n\n<p align="center">centred</p>\n\n<picture>\n<source srcset="a.webp">\n<img src="a.png" alt="A">\n</picture>'],
  ['a script is kept as text', '<script>alert(1)</script>\n\nafter'],
  [
    'italic lines with code and a hard break after a fence',
    "```js\nimport { a } from 'x'\n```\n\n_These methods keep the BOM (codepoint `U+FEFF` Byte Order Mark) as-is._\\\n_If you need BOM handling, use `@exodus/bytes/encoding.js`_\n\n#### `utf8fromString(string, format = 'uint8')`",
  ],
  ['code with U+FEFF and "all"', 'Use `U+FEFF` for all of them, **all**.\n\n```\nU+FEFF all\n```\n\n*done*'],
];

describe('ordinary Markdown keeps its meaning through a load and a save', () => {
  test.each(ORDINARY)('%s', (_name, text) => {
    const stored = reload(text);
    expect(reload(stored)).toBe(stored);
    expect(renderedMeaning(stored)).toBe(renderedMeaning(text));
  });

  test.each(ORDINARY)('%s: read the same from tokens, the reader\'s DOM and its HTML', (_name, text) => {
    expectSameReadings(text);
    expectSameReadings(reload(text));
  });
});

/** Documentation pages of other projects (see corpus/README.md). */
const CORPUS = Object.entries(import.meta.glob<string>('./corpus/*.md', { query: '?raw', import: 'default', eager: true }))
  .filter(([path]) => !path.endsWith('/README.md'))
  .map(([path, text]) => [path.slice(path.lastIndexOf('/') + 1), text]);

describe('documentation pages of other projects keep their meaning', () => {
  test('there are some', () => {
    expect(CORPUS.length).toBeGreaterThanOrEqual(5);
  });

  test.each(CORPUS)('%s', (_name, text) => {
    const stored = reload(text);
    expect(reload(stored)).toBe(stored);
    expect(renderedMeaning(stored)).toBe(renderedMeaning(text));
    expectSameReadings(stored);
  });
});
