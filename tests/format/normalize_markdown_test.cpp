/*
 * Checks the line-by-line clean-up of Markdown: line endings, reversed links, list indentation and
 * the blank line before a heading. The cases run through a single table, and many pair a text that
 * must change with a close neighbour that must not. What a line means depends on the lines before
 * it, such as an open fence or a list item, so several inputs span many lines.
 */
#include "format/normalize_markdown.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestry::format {
namespace {

// A fence closes only on a run of its own character, at least as long as the opening one and with
// no info text. The fence cases that end in an indented item check this from both sides: the item
// inside stays, the one after the close moves.
TEST(NormalizeMarkdown, Lines) {
  struct Case {
    const char* name;
    std::string input;
    std::string expected;
  };
  // Nested markers move to steps of four columns: two or three spaces become four, and six become
  // twelve. An item's other lines shift by as much as its text does. In "   1.   b" the text
  // starts at column 8 and in "    1. b" at column 7, so "more of b" goes from 8 spaces to 7 and
  // its code from 12 to 11.
  const std::vector<Case> cases = {
      {"Empty", "", ""},
      {"CrLfAndFinalBreak", "a\r\nb\r\n", "a\nb\n"},
      {"LoneCarriageReturnStays", "a\rb", "a\rb"},
      // A trailing backslash is a hard break, or at the end of a block a backslash: it stays.
      {"HardBreakStays", "a  \\\nb\\", "a  \\\nb\\"},
      {"DoubleBackslashStays", "a\\\\\nb", "a\\\\\nb"},
      {"OnlyABackslash", "\\", "\\"},
      {"ReversedLinks", "see (https://x.org/a?b=1)[the label] and (http://y)[z]",
       "see [the label](https://x.org/a?b=1) and [z](http://y)"},
      {"ReversedLinkNeedsWebScheme", "(ftp://x)[no] (https://a b)[no]",
       "(ftp://x)[no] (https://a b)[no]"},
      {"NoReversedLinkInsideALink",
       "[![a](a.svg)](https://x.example/a)[![b](b.svg)](https://x.example/b)",
       "[![a](a.svg)](https://x.example/a)[![b](b.svg)](https://x.example/b)"},
      {"TwoSpaces", "  - a", "    - a"},
      {"ThreeSpaces", "   * a", "    * a"},
      {"FourSpaces", "- x\n    + a", "- x\n        + a"},
      {"OneTab", "\t- a", "    - a"},
      {"SpacesAndTab", "- x\n  \t- a", "- x\n        - a"},
      {"NumberedWithWideGap", "1. x\n      1.   text", "1. x\n            1. text"},
      {"MarkerWithoutText", "  - ", "    -"},
      {"TopLevelItemsStay", "- a\n1. b", "- a\n1. b"},
      {"NoSpaceAfterMarkerStays", "  -x\n  -", "  -x\n  -"},
      {"HeadingUnderParagraph", "para\n# H", "para\n\n# H"},
      {"HeadingFirstOrAfterBlank", "# H\n\n## I\n \n### J", "# H\n\n## I\n \n### J"},
      {"IndentedHeadingCounts", "p\n   ## H", "p\n\n   ## H"},
      {"SevenHashesOrNoSpaceIsNoHeading", "p\n####### x\n#x", "p\n####### x\n#x"},
      {"HeadingUnderHeading", "# A\n# B", "# A\n\n# B"},
      {"FencesAreUntouched", "```js\n  - x\n(http://a)[b]\nline \\\n# h\n```\ntext \\",
       "```js\n  - x\n(http://a)[b]\nline \\\n# h\n```\ntext \\"},
      // Indented code outside a list is code: its list-like lines stay as they are.
      {"IndentedCodeIsUntouched", "text\n\n    -   a\n      * b\n\n    1.  c\n# h",
       "text\n\n    -   a\n      * b\n\n    1.  c\n\n# h"},
      {"IndentedCodeAtTheStart", "    - a\n    - b", "    - a\n    - b"},
      {"IndentedLineUnderTextIsNoCode", "text\n    - a", "text\n        - a"},
      // An item's own lines move with it: its paragraphs, its indented and fenced code.
      {"ContinuationLinesMoveWithTheItem",
       "- a\n   1.   b\n        more of b\n\n            code of b\n  - c",
       "- a\n    1. b\n       more of b\n\n           code of b\n    - c"},
      {"FencedCodeMovesWithTheItem", "- a\n  - b\n    ```\n      x\n    ```\n\n    after",
       "- a\n    - b\n      ```\n        x\n      ```\n\n      after"},
      {"HardBreakAndCodeInAList", "- one\\\n  two\n\n  ```\n  code\n  ```",
       "- one\\\n  two\n\n  ```\n  code\n  ```"},
      {"TopLevelItemLinesStay", "1.  a\n\n        code\n2.  b", "1.  a\n\n        code\n2.  b"},
      {"TildeInsideBacktickFenceIsCode", "```\n  - a\n~~~\n  - b\n```\n  - c",
       "```\n  - a\n~~~\n  - b\n```\n    - c"},
      {"ShortRunInsideLongFenceIsCode", "````\n```\n  - a\n````\n  - b",
       "````\n```\n  - a\n````\n    - b"},
      {"FenceWithInfoDoesNotClose", "```\n```js\n  - a\n```", "```\n```js\n  - a\n```"},
      {"IndentedFence", "  ~~~\n  - a\n  ~~~", "  ~~~\n  - a\n  ~~~"},
      {"HeadingAfterFence", "```\nx\n```\n# H", "```\nx\n```\n\n# H"},
  };
  for (const auto& c : cases) EXPECT_EQ(normalize_markdown(c.input), c.expected) << c.name;
}

}  // namespace
}  // namespace kestry::format
