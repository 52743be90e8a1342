#include "format/normalize_markdown.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestry::format {
namespace {

TEST(NormalizeMarkdown, Lines) {
  struct Case {
    const char* name;
    std::string input;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"Empty", "", ""},
      {"CrLfAndFinalBreak", "a\r\nb\r\n", "a\nb\n"},
      {"LoneCarriageReturnStays", "a\rb", "a\rb"},
      {"HardBreakWithSpaces", "a  \\\nb", "a\nb"},
      {"DoubleBackslashStays", "a\\\\\nb", "a\\\\\nb"},
      {"OnlyABackslash", "\\", ""},
      {"ReversedLinks", "see (https://x.org/a?b=1)[the label] and (http://y)[z]",
       "see [the label](https://x.org/a?b=1) and [z](http://y)"},
      {"ReversedLinkNeedsWebScheme", "(ftp://x)[no] (https://a b)[no]",
       "(ftp://x)[no] (https://a b)[no]"},
      {"TwoSpaces", "  - a", "    - a"},
      {"ThreeSpaces", "   * a", "    * a"},
      {"FourSpaces", "    + a", "        + a"},
      {"OneTab", "\t- a", "    - a"},
      {"SpacesAndTab", "  \t- a", "        - a"},
      {"NumberedWithWideGap", "      1.   text", "            1. text"},
      {"MarkerWithoutText", "  - ", "    -"},
      {"TopLevelItemsStay", "- a\n1. b", "- a\n1. b"},
      {"NoSpaceAfterMarkerStays", "  -x\n  -", "  -x\n  -"},
      {"HeadingUnderParagraph", "para\n# H", "para\n\n# H"},
      {"HeadingFirstOrAfterBlank", "# H\n\n## I\n \n### J", "# H\n\n## I\n \n### J"},
      {"IndentedHeadingCounts", "p\n   ## H", "p\n\n   ## H"},
      {"SevenHashesOrNoSpaceIsNoHeading", "p\n####### x\n#x", "p\n####### x\n#x"},
      {"HeadingUnderHeading", "# A\n# B", "# A\n\n# B"},
      {"FencesAreUntouched", "```js\n  - x\n(http://a)[b]\nline \\\n# h\n```\ntext \\",
       "```js\n  - x\n(http://a)[b]\nline \\\n# h\n```\ntext"},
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
