/*
 * Checks that find_page_tag_names collects the "#name" tags of a page in lower case, once each and
 * in order of first appearance. A table of readable cases states the rule, and names_by_pattern
 * restates it as a regular expression that serves as a reference. The scanner is then compared
 * with that reference on ill-formed UTF-8 and on a generated text covering thousands of
 * characters. Tag ids are checked last.
 */
#include "format/page_tag_names.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "common/regex.h"
#include "common/unicode.h"

namespace kestry::format {
namespace {

using Names = std::vector<std::string>;

// The rule written as a regular expression (PCRE2, Unicode white space, ill-formed bytes never
// matching): the scanner must find exactly what it finds.
Names names_by_pattern(std::string_view content) {
  // The group before "#" demands the start of the text, white space or an opening bracket.
  // Accented letters up to U+024F are allowed only as the first character of a name, so "#café"
  // yields "caf".
  static const Regex kTag(R"((?:^|[\s(\[{])#([a-zA-Z\x{C0}-\x{24F}_][a-zA-Z0-9_\-\/]*))");
  Names names;
  std::set<std::string> seen;
  kTag.for_each_match(content, [&](const RegexMatch& match) {
    std::string name = to_lower_full(match.group(1));
    // Lower-casing comes before the set lookup, so "#Work" and "#work" count as one name. The set
    // decides whether a name is new, and the vector keeps the order.
    if (seen.insert(name).second) names.push_back(std::move(name));
  });
  return names;
}

// Encodes one code point as UTF-8 by its size: U+3000, for example, takes the three-byte branch
// and gives E3 80 80.
std::string utf8(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

TEST(PageTagNames, ThePattern) {
  struct Case {
    const char* name;
    std::string content;
    Names expected;
  };
  // A zero-width space (U+200B) is not white space, so "#zw" is no tag. In "#a#b" the second mark
  // follows a letter and is skipped.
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
    // The leading space is needed, because a "#" straight after the previous number would not
    // start a tag.
    for (int i = 0; i < kTags; ++i) content += " #T" + std::to_string(i);
  }
  const Names names = find_page_tag_names(content);
  // ASSERT ends the test here on a wrong count, so the indexing below cannot run past the end of
  // the list.
  ASSERT_EQ(names.size(), size_t{kTags});
  for (int i : {0, 1, kTags / 2, kTags - 1}) EXPECT_EQ(names[i], "t" + std::to_string(i));
}

TEST(PageTagNames, AgreesWithThePatternOnTrickyText) {
  // The inputs include overlong, cut-off and surrogate byte sequences, where a scanner could
  // wrongly see white space or a letter. The one with a NUL passes its length, since a plain
  // literal would stop at that byte. U+0130 and U+023A grow by a byte when lower-cased.
  const std::vector<std::string> cases = {
      "#a",
      "#",
      "##a",
      "# a",
      "a #",
      "#a#b#c",
      "(#a)[#b]{#c}",
      ")#a ]#b }#c <#d",
      "#a/b/-_9 #A-B",
      "#\xC3\x80\xC3\x80x",
      "#\xC3\x80\x80x",
      "#\xC3",
      "#\xC9\x8F #\xC9\x90",
      "#\xC0\x80x",
      "\xC0\xA0#over",
      "\xE0\x80\xA0#over3",
      "\xED\xA0\x80#surrogate",
      "\xF0\xE2\x80\x80#afterbrokenfour",
      "\x80\xA0#stray",
      "\xE2\x80#cut",
      "\xC2#cut2",
      "\xC2\xC2\xA0#nbsp",
      "\xE2\xE2\x80\x80#enquad",
      "\xFF#start",
      "x\xE2\x80\xAF#nnbsp",
      "\xEF\xBB\xBF#bom",
      "\xE2\x81\xA0#wj",
      "\xE1\xA0\x8E#mvs",
      "\xE1\x9A\x80#ogham",
      "\t#tab\v#vt\f#ff\r#cr\x1C#fs\x1F#us",
      std::string("\0#nul", 5),
      "#\xC4\xB0stanbul",
      "#\xC3\x9Fx #\xC7\x85x #\xC8\xBAx",
      "#tag0x1 #TAG0X1 #Tag0x10",
  };
  for (const std::string& text : cases) {
    EXPECT_EQ(find_page_tag_names(text), names_by_pattern(text)) << text;
  }
}

// Every code point up to past the last white space (U+3000) before a "#" and as a name's first
// character, and every pair of non-ASCII bytes in both places.
TEST(PageTagNames, AgreesWithThePatternAroundEveryCharacter) {
  std::string text;
  for (char32_t c = 0; c < 0x3100; ++c) {
    if (c == '\n') continue;
    const std::string s = utf8(c);
    // Each character is tried twice. For é (233), "#p233" is not found because a letter precedes
    // the mark, but "#éq" is; for U+3000 it is the other way round, and only "p12288" is found.
    text += "\na" + s + "#p" + std::to_string(c) + " #" + s + "q";
  }
  for (int a = 0x80; a < 0x100; ++a) {
    for (int b = 0x80; b < 0x100; ++b) {
      const std::string s{static_cast<char>(a), static_cast<char>(b)};
      // The number after "r" identifies the byte pair: C2 A0, a no-break space, gives "r49824".
      text += "\n" + s + "#r" + std::to_string(a * 256 + b) + " #" + s + "s\n";
    }
  }
  const Names expected = names_by_pattern(text);
  // What the pattern takes before a "#": white space (line feed left out above) and the
  // opening brackets.
  Names openers;
  for (const std::string& name : expected) {
    // The letter p as a first character produces the name "pq", which carries no number and has to
    // be left out.
    if (name[0] == 'p' && name != "pq") openers.push_back(name.substr(1));
  }
  // Fixing this list checks the pattern itself; without it, the comparison below could pass with
  // both sides sharing the same mistake.
  EXPECT_EQ(openers,
            (Names{"9",    "11",   "12",   "13",   "32",   "40",   "91",   "123",  "133",  "160",
                   "5760", "6158", "8192", "8193", "8194", "8195", "8196", "8197", "8198", "8199",
                   "8200", "8201", "8202", "8232", "8233", "8239", "8287", "12288"}));
  EXPECT_EQ(find_page_tag_names(text), expected);
}

// An id is "tag_" plus the name with its slashes turned into underscores; accented letters stay.
TEST(PageTagNames, Ids) {
  EXPECT_EQ(tag_id_for_name("work"), "tag_work");
  EXPECT_EQ(tag_id_for_name("work/q1/a"), "tag_work_q1_a");
  EXPECT_EQ(tag_id_for_name("élan"), "tag_élan");
}

}  // namespace
}  // namespace kestry::format
