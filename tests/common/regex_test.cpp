/*
 * Exercises the Regex wrapper: Unicode matching, replacement in text with invalid bytes, and bad
 * patterns, which Regex::compile reports through a result.
 */
#include "common/regex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestry {
namespace {

// Collects one group from each match in the order found; group 0 is the whole match.
std::vector<std::string> all_groups(const Regex& re, std::string_view subject, int group) {
  std::vector<std::string> out;
  re.for_each_match(subject, [&](const RegexMatch& m) { out.emplace_back(m.group(group)); });
  return out;
}

TEST(Regex, UnicodeClassesAndWholeTextAnchors) {
  const Regex space(R"((?:^|\s)#(\w+))");
  // U+3000 is white space under Unicode rules; "^" holds only at the very start.
  EXPECT_EQ(all_groups(space, "#a x\u3000#b\n#c", 1), (std::vector<std::string>{"a", "b", "c"}));
  const Regex anchored("^x");
  EXPECT_EQ(all_groups(anchored, "x\nx", 0).size(), 1u);
}

TEST(Regex, ReplacesWithoutOverlapAndSurvivesBadBytes) {
  const Regex digits("[0-9]+");
  // The literal is split because "\xFF4" would be read as a single hex escape.
  EXPECT_EQ(digits.replace_all("a12b3\xFF" "4", [](const RegexMatch& m) {
    return "<" + std::string(m.text()) + ">";
  }),
            "a<12>b<3>\xFF<4>");
  const Regex empty("x*");
  // "x*" matches the empty text at offsets 0, 1 and 2, so three dashes appear and both letters
  // survive.
  EXPECT_EQ(empty.replace_all("ab", [](const RegexMatch&) { return "-"; }), "-a-b-");
}

TEST(Regex, CompileReportsBadPatterns) {
  auto bad = Regex::compile("(unclosed");
  ASSERT_FALSE(bad);
  EXPECT_NE(bad.message().find("offset"), std::string::npos);
  EXPECT_TRUE(Regex::compile("ok"));
}

}  // namespace
}  // namespace kestry
