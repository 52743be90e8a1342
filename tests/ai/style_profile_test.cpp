/*
 * Checks the one-sentence style profile against a table of page contents. Each row's contents
 * become scope nodes, go through style_profile_of, and the result is compared with a sentence
 * rebuilt from the same parts: page count, cadence, average and structure. The helpers hold no
 * state, so a row can be added or moved freely.
 */
#include "ai/style_profile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestry::ai {
namespace {

// The first two fields come from the index, so pages stay distinct even when their contents are
// equal; the order of contents is kept.
std::vector<db::ScopeNode> pages_of(const std::vector<std::string>& contents) {
  std::vector<db::ScopeNode> pages;
  for (std::size_t i = 0; i < contents.size(); ++i)
    pages.push_back({"p" + std::to_string(i), "P" + std::to_string(i), contents[i]});
  return pages;
}

// Every copy ends in a line break, so a second block can be appended directly: ten bullets plus
// four headings make 14 separate lines.
std::string lines(const std::string& line, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += line + "\n";
  return text;
}

// The wording does not bend for a single page: one page reads "(1 pages sampled)".
std::string profile(std::size_t pages, const std::string& cadence, int average,
                    const std::string& structure) {
  return "User style profile (" + std::to_string(pages) + " pages sampled): " + cadence + " (~" +
         std::to_string(average) + " words/sentence) with " + structure + ".";
}

const std::string kCrisp = "crisp, direct sentences";
const std::string kBalanced = "balanced, articulate sentence cadence";
const std::string kMeasured = "measured, literary multi-clause sentences";
const std::string kBullets = "structured bulleted lists and actionable takeaways";
const std::string kHeadings = "clean section headings with cohesive narrative paragraphs";

TEST(StyleProfile, Table) {
  const std::string twelve_words = "one two three four five six seven eight nine ten eleven twelve.";
  std::vector<std::string> forty(40, "Short one. Two here.");
  // Pages past the 25th would turn the structure into bullets if they were read.
  for (std::size_t i = 25; i < forty.size(); ++i) forty[i] = lines("- item", 20);
  // The rows bracket the limits. Six bullets without headings count as a list, five do not; ten
  // win over four headings but not five, so they must exceed twice the headings. The average stays
  // within 8 to 35: three words give 8, 51 give 35. Text without a sentence end gets 16.
  const struct {
    const char* name;
    std::vector<std::string> contents;
    std::string expected;
  } cases[] = {
      {"no pages", {}, kDefaultStyleProfile},
      {"no sentence end", {"just words here\nand more"}, profile(1, kBalanced, 16, kHeadings)},
      {"ten bullets, four headings",
       {lines("- point", 10) + lines("# Head", 4)}, profile(1, kBalanced, 16, kBullets)},
      {"ten bullets, five headings",
       {lines("* point", 10) + lines("## Head", 5)}, profile(1, kBalanced, 16, kHeadings)},
      {"five bullets, no heading", {lines("- point", 5)}, profile(1, kBalanced, 16, kHeadings)},
      {"a dash alone is no bullet", {lines("-", 6) + lines("- x", 5)},
       profile(1, kBalanced, 16, kHeadings)},
      {"bullets indented and with CR LF", {lines("   - point\r", 6)},
       profile(1, kBalanced, 16, kBullets)},
      {"three words a sentence", {"a b c. d e f! g h i?"}, profile(1, kCrisp, 8, kHeadings)},
      {"fifty words a sentence", {lines("w w w w w w w w w w", 5) + "end."},
       profile(1, kMeasured, 35, kHeadings)},  // 51 words, 1 end
      {"twelve words a sentence", {twelve_words}, profile(1, kBalanced, 12, kHeadings)},
      {"unicode white space splits words", {"a\u00a0b\u3000c\u2003d."},
       profile(1, kCrisp, 8, kHeadings)},
      {"forty pages", forty, profile(25, kCrisp, 8, kHeadings)},
  };
  for (const auto& c : cases) EXPECT_EQ(style_profile_of(pages_of(c.contents)), c.expected) << c.name;
}

}  // namespace
}  // namespace kestry::ai
