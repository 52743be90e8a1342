#include "common/unicode.h"

#include <gtest/gtest.h>
#include <unicode/uloc.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace kestry {
namespace {

struct Case {
  std::string input;
  std::string expected;
};

TEST(Unicode, TrimRemovesUnicodeWhiteSpaceOnly) {
  const std::vector<Case> cases = {
      {"", ""},
      {" \t\n\v\f\r ", ""},
      {"  a b  ", "a b"},
      {"\u00A0x\u3000", "x"},              // no-break space, ideographic space
      {"\u2028\u0085x\u2029\u2003", "x"},  // line/paragraph separators, NEL, em space
      {"\u200Bx\u200B", "\u200Bx\u200B"},  // zero-width space is not White_Space
      {"\uFEFFx", "\uFEFFx"},              // nor is the byte-order mark
      {"\u180Ex", "\u180Ex"},              // nor the Mongolian vowel separator (since 6.3)
      {"\xFF \x80 ", "\xFF \x80"},         // stray bytes are kept as they are
      {" x \xE3\x80", "x \xE3\x80"},       // a cut-off U+3000 is not white space
      {"\x80\x80\x80\x80 ", "\x80\x80\x80\x80"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(trim_unicode(c.input), c.expected) << c.input;
    EXPECT_EQ(is_blank(c.input), c.expected.empty()) << c.input;
  }
}

TEST(Unicode, OneSidedTrimsKeepTheOtherEnd) {
  struct Sided {
    std::string input, start, end;
  };
  const std::vector<Sided> cases = {
      {"", "", ""},
      {" \u3000 ", "", ""},
      {"\u00A0 a b\t", "a b\t", "\u00A0 a b"},
      {"\xFF x ", "\xFF x ", "\xFF x"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(trim_unicode_start_view(c.input), c.start) << c.input;
    EXPECT_EQ(trim_unicode_end_view(c.input), c.end) << c.input;
  }
}

TEST(Unicode, LowerCasesFullyAndWithFinalSigma) {
  const std::vector<Case> cases = {
      {"Hello World", "hello world"},
      {"I", "i"},                 // no Turkish dotless i, whatever the locale
      {"\u0130", "i\u0307"},      // İ -> i + combining dot above
      {"\u1E9E", "\u00DF"},       // ẞ -> ß
      {"\u01C5", "\u01C6"},       // ǅ (title case) -> ǆ
      {"\u2126", "\u03C9"},       // ohm sign -> ω
      {"\u1F48\u0394\u03A5\u03A3\u03A3\u0395\u038E\u03A3",
       "\u1F40\u03B4\u03C5\u03C3\u03C3\u03B5\u03CD\u03C2"},  // ὈΔΥΣΣΕΎΣ -> ὀδυσσεύς
      {"\u03A3", "\u03C3"},                                   // a lone Σ is not word-final
      {"\u0391\u03A3 \u0392", "\u03B1\u03C2 \u03B2"},         // ΑΣ Β -> ας β
      {"\u0391\u03A3.", "\u03B1\u03C2."},
      {"A\xFF", "a\uFFFD"},
  };
  for (const auto& c : cases) EXPECT_EQ(to_lower_full(c.input), c.expected) << c.input;
}

TEST(Unicode, LowerCasingIgnoresTheProcessLocale) {
  const std::string saved = uloc_getDefault();
  UErrorCode status = U_ZERO_ERROR;
  uloc_setDefault("tr_TR", &status);
  ASSERT_TRUE(U_SUCCESS(status));
  EXPECT_EQ(to_lower_full("I"), "i");
  uloc_setDefault(saved.c_str(), &status);
}

TEST(Unicode, ValidatesAndSanitizesByMaximalSubparts) {
  // Expected outputs agree with Rust's String::from_utf8_lossy.
  const std::vector<Case> cases = {
      {"", ""},
      {"plain", "plain"},
      {"\u00E9\U0001F600\uFFFF", "\u00E9\U0001F600\uFFFF"},  // non-characters are valid
      {"Hello \xF0\x90\x80World", "Hello \uFFFDWorld"},       // a cut-off sequence: one
      {"\xC0\x80", "\uFFFD\uFFFD"},                           // overlong
      {"\xE0\x80\x80", "\uFFFD\uFFFD\uFFFD"},                 // overlong
      {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},                 // surrogate
      {"\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},       // past U+10FFFF
      {"\xF0\x80\x80", "\uFFFD\uFFFD\uFFFD"},
      {"ab\xE1\x80", "ab\uFFFD"},
      {"\xE1\x80" "a", "\uFFFDa"},
      {"\xFF\xFE", "\uFFFD\uFFFD"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_valid_utf8(c.input), c.input == c.expected) << c.input;
    EXPECT_EQ(sanitize_utf8(c.input), c.expected) << c.input;
  }
}

TEST(Unicode, FileNamesFromDiskBecomeValidText) {
  test::TempDir dir;
  std::ofstream(dir.path() / "bad\xFF\xFEname.md") << "x";
  std::ofstream(dir.path() / "caf\u00E9.md") << "x";
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    names.push_back(path_to_utf8(entry.path().filename()));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"bad\uFFFD\uFFFDname.md", "caf\u00E9.md"}));
}

}  // namespace
}  // namespace kestry
