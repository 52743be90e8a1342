/*
 * Checks that a page body with an optional cover image and width survives being written as a
 * front-matter block and read back. One test fixes the exact text that build_cover_front_matter
 * writes, one passes its output to parse_cover_front_matter and compares the parts, and one gives
 * the parser text in other styles. The round trip is lossy for some values, so its cases state the
 * expected results apart from the inputs.
 */
#include "format/cover_front_matter.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kestry::format {
namespace {

using Opt = std::optional<std::string>;

const std::string kRef =
    "blob_ref:0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

TEST(CoverFrontMatter, BuildsTheBlock) {
  EXPECT_EQ(build_cover_front_matter("Body", "img.png", "wide"),
            "---\ncoverImage: \"img.png\"\ncoverWidth: \"wide\"\n---\n\nBody");
  // The width "restricted" gets no line in the block. With an empty image as well, as in the next
  // check, nothing is left to store and the body comes back without a block.
  EXPECT_EQ(build_cover_front_matter("Body", kRef, "restricted"),
            "---\ncoverImage: \"" + kRef + "\"\n---\n\nBody");
  EXPECT_EQ(build_cover_front_matter("Body", "", "restricted"), "Body");
  EXPECT_EQ(build_cover_front_matter("Body", std::nullopt, ""), "Body");
  EXPECT_EQ(build_cover_front_matter("Body", std::nullopt, "full"),
            "---\ncoverWidth: \"full\"\n---\n\nBody");
  // A body that itself opens with "---" gets an empty block in front even without a cover.
  // Otherwise a later parse could take the body's own rule for the start of front matter and cut
  // it off.
  EXPECT_EQ(build_cover_front_matter("---\nrule", std::nullopt, std::nullopt),
            "---\n---\n\n---\nrule");
}

TEST(CoverFrontMatter, RoundTrips) {
  struct Case {
    const char* name;
    std::string body;
    Opt image, width;
    // What the parser must return; it differs from the input where a value is dropped or cleaned.
    Opt image_back, width_back;
  };
  // Line breaks are lost from values: "a\r\nb\n---\nc" returns as "ab---c", since a raw "---" line
  // among the keys would end the block early. A value made only of line breaks, or the word null,
  // comes back absent.
  const std::vector<Case> cases = {
      {"Plain", "Text", Opt("a.png"), Opt("wide"), Opt("a.png"), Opt("wide")},
      {"NoCover", "Text\n", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {"BodyStartsWithRule", "---\nnot: front matter\n---\nkept", std::nullopt, std::nullopt,
       std::nullopt, std::nullopt},
      {"BodyStartsWithRuleAfterSpace", " \t---\nx\n---\n", std::nullopt, Opt("restricted"),
       std::nullopt, std::nullopt},
      {"BodyStartsWithRuleUnderCover", "---\n---\ntext", Opt("c.png"), std::nullopt, Opt("c.png"),
       std::nullopt},
      {"NonAsciiNames", "Ünïcødé 名前 🎓\n", Opt("Bilder/Ärger 😀.png"), Opt("größer"),
       Opt("Bilder/Ärger 😀.png"), Opt("größer")},
      {"LineBreaksInValues", "B", Opt("a\r\nb\n---\nc"), Opt("\r\n"), Opt("ab---c"), std::nullopt},
      {"OnlyLineBreaks", "---x", Opt("\n"), std::nullopt, std::nullopt, std::nullopt},
      {"InnerQuotesColonsHashes", "B", Opt("say \"hi\": #1 'x' y"), std::nullopt,
       Opt("say \"hi\": #1 'x' y"), std::nullopt},
      {"PaddedValue", "B", Opt("  padded  "), std::nullopt, Opt("  padded  "), std::nullopt},
      {"BlobReference", "B", Opt(kRef), Opt("restricted"), Opt(kRef), std::nullopt},
      {"DataUrlPadding", "B", Opt("data:image/png;base64,AA=="), std::nullopt,
       Opt("data:image/png;base64,AA=="), std::nullopt},
      {"LiteralNullIsAbsent", "B", Opt("null"), std::nullopt, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    const std::string file = build_cover_front_matter(c.body, c.image, c.width);
    const CoverFrontMatter back = parse_cover_front_matter(file);
    EXPECT_EQ(back.body, c.body) << c.name << "\n" << file;
    EXPECT_EQ(back.cover_image, c.image_back) << c.name;
    EXPECT_EQ(back.cover_width, c.width_back) << c.name;
  }
}

TEST(CoverFrontMatter, ParsesWhatOthersWrote) {
  struct Case {
    const char* name;
    std::string text;
    Opt image, width;
    std::string body;
  };
  // Three dashes close the block: after "----" the fourth dash begins the body, giving "-\nB".
  // Without a closing line the whole text is body and no key counts.
  const std::vector<Case> cases = {
      {"QuotedNull", "---\ncoverImage: \"null\"\n---\nB", std::nullopt, std::nullopt, "B"},
      {"SingleQuotes", "---\ncoverImage: 'a'\n---\nB", Opt("a"), std::nullopt, "B"},
      {"NoClosingLine", "---\ncoverImage: a\nbody", std::nullopt, std::nullopt,
       "---\ncoverImage: a\nbody"},
      {"NotAtTheStart", "  intro\n---\ncoverImage: a\n---\n", std::nullopt, std::nullopt,
       "  intro\n---\ncoverImage: a\n---\n"},
      {"LeadingBlankLines", "\n \n---\ncoverWidth: wide\n---\n\n\nbody", std::nullopt, Opt("wide"),
       "body"},
      {"LaterLinesWinAndKeysAreExact",
       "---\ncoverImage: a\ncoverImage : b\ncoverimage: c\n  coverImage:d  \n---\nB", Opt("d"),
       std::nullopt, "B"},
      {"RestOfClosingLineIsBody", "---\ncoverWidth: wide\n----\nB", std::nullopt, Opt("wide"),
       "-\nB"},
      {"CarriageReturnLines", "---\r\ncoverImage: \"x\"\r\n---\r\nbody", Opt("x"), std::nullopt,
       "\nbody"},
      {"OtherKeysIgnored", "---\ntitle: T\ntags: [a]\n---\nB", std::nullopt, std::nullopt, "B"},
  };
  for (const auto& c : cases) {
    const CoverFrontMatter parsed = parse_cover_front_matter(c.text);
    EXPECT_EQ(parsed.cover_image, c.image) << c.name;
    EXPECT_EQ(parsed.cover_width, c.width) << c.name;
    EXPECT_EQ(parsed.body, c.body) << c.name;
  }
}

}  // namespace
}  // namespace kestry::format
