#include "format/page_tag_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestry::format {
namespace {

using Names = std::vector<std::string>;

TEST(PageTagNames, ThePattern) {
  struct Case {
    const char* name;
    std::string content;
    Names expected;
  };
  const std::vector<Case> cases = {
      {"DistinctInOrderLowerCased", "Plan #Work and #work, see (#work/q1)", {"work", "work/q1"}},
      {"AtStartOfText", "#first then #second", {"first", "second"}},
      {"NotAfterOtherCharacters", "a#b x.#c", {}},
      {"NotRightAfterATag", "<p>#idea</p>", {}},
      {"AfterSpaceInsideATag", "<p>a #idea</p>", {"idea"}},
      {"Brackets", "[#a] {#b} (#c)", {"a", "b", "c"}},
      {"FirstCharacterMustBeLetterOrUnderscore", "#2024 #-x #_x", {"_x"}},
      {"AccentedOnlyFirst", "#Élan #café", {"élan", "caf"}},
      {"UpperEndOfLatinExtendedB", "#\u024Fx #\u0250x", {"\u024Fx"}},
      {"UnicodeWhiteSpaceBefore",
       "a\u3000#ideo b\u00A0#nbsp c\u0085#nel d\u200B#zw",
       {"ideo", "nbsp", "nel"}},
      {"LineStartsCount", "x\n#next\r\n#crlf", {"next", "crlf"}},
      {"AdjacentTagsDoNotChain", "#a#b #c", {"a", "c"}},
      {"SlashesAndDashes", "#a/b-c_d/ #A/B-C_D/", {"a/b-c_d/"}},
      {"HeadingMarkIsNotATag", "# Title\n## Sub", {}},
      {"InvalidBytesAround", "\xFF #ok \xC3", {"ok"}},
  };
  for (const auto& c : cases) EXPECT_EQ(find_page_tag_names(c.content), c.expected) << c.name;
}

// A page of many distinct tags, each written twice: every name once, in order of first
// appearance (a search of the list for each name made such pages take minutes).
TEST(PageTagNames, ManyDistinctTagsKeepTheirOrder) {
  constexpr int kTags = 300'000;
  std::string content;
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < kTags; ++i) content += " #T" + std::to_string(i);
  }
  const Names names = find_page_tag_names(content);
  ASSERT_EQ(names.size(), size_t{kTags});
  for (int i : {0, 1, kTags / 2, kTags - 1}) EXPECT_EQ(names[i], "t" + std::to_string(i));
}

TEST(PageTagNames, Ids) {
  EXPECT_EQ(tag_id_for_name("work"), "tag_work");
  EXPECT_EQ(tag_id_for_name("work/q1/a"), "tag_work_q1_a");
  EXPECT_EQ(tag_id_for_name("élan"), "tag_élan");
}

}  // namespace
}  // namespace kestry::format
