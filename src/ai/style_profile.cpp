/*
 * Measures pages of Markdown-like text and describes their style in one sentence.
 * derive_style_profile loads the pages and passes them to style_profile_of, which splits each
 * sampled page into lines, sums the counts over all of them in one StyleCounts and picks the
 * wording by thresholds. Each failure to read the workspace ends in the default profile, so
 * callers get no error.
 */
#include "ai/style_profile.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "common/unicode.h"
#include "db/workspace_db.h"

namespace kestry::ai {
namespace {

constexpr std::size_t kSampledPages = 25;
// Stands in for the average when no sentence end was found; 16 falls in the middle cadence below.
constexpr uint64_t kAverageWithoutSentences = 16;

struct StyleCounts {
  uint64_t headings = 0;
  uint64_t bullets = 0;
  uint64_t words = 0;
  uint64_t sentence_ends = 0;
};

// Maximal runs of characters that are not Unicode white space; bytes that are not UTF-8 count
// as part of a word.
uint64_t count_words(std::string_view line) {
  uint64_t words = 0;
  bool in_word = false;
  const auto* bytes = reinterpret_cast<const uint8_t*>(line.data());
  const auto length = static_cast<int32_t>(line.size());
  for (int32_t i = 0; i < length;) {
    UChar32 c = 0;
    // Moves `i` past one whole character and sets `c` negative for ill-formed bytes. The sign test
    // below must come before the white space lookup so that such bytes count as word characters.
    U8_NEXT(bytes, i, length, c);
    const bool space = c >= 0 && u_isUWhiteSpace(c);
    if (!space && !in_word) ++words;
    in_word = !space;
  }
  return words;
}

// Expects a trimmed line, so indented headings and bullets count too. The marker is also counted
// as a word: "- Buy milk." adds one bullet, three words and one sentence end. Every closing mark
// counts by itself, so "Wait..." adds three ends.
void count_line(std::string_view line, StyleCounts& counts) {
  if (!line.empty() && line.front() == '#') {
    ++counts.headings;
  } else if (line.size() >= 2 && (line.starts_with("- ") || line.starts_with("* "))) {
    ++counts.bullets;
  }
  counts.words += count_words(line);
  counts.sentence_ends += static_cast<uint64_t>(
      std::count_if(line.begin(), line.end(), [](char c) { return c == '.' || c == '!' || c == '?'; }));
}

}  // namespace

std::string style_profile_of(const std::vector<db::ScopeNode>& pages) {
  if (pages.empty()) return kDefaultStyleProfile;
  const std::size_t sampled = std::min(pages.size(), kSampledPages);
  StyleCounts counts;
  for (std::size_t i = 0; i < sampled; ++i) {
    std::string_view rest = pages[i].content;
    while (true) {
      const auto end = rest.find('\n');
      // Without a further line break `end` is npos and substr takes the whole rest, so the last
      // line is counted before the loop stops.
      count_line(trim_unicode_view(rest.substr(0, end)), counts);
      if (end == std::string_view::npos) break;
      rest.remove_prefix(end + 1);
    }
  }
  // Integer division rounds down: 107 words over 9 ends give 11, which still reads as crisp.
  const uint64_t average = counts.sentence_ends > 0 ? counts.words / counts.sentence_ends
                                                    : kAverageWithoutSentences;
  const char* cadence = average < 12   ? "crisp, direct sentences"
                        : average < 23 ? "balanced, articulate sentence cadence"
                                       : "measured, literary multi-clause sentences";
  // Bullets must number at least six and also exceed twice the headings: with 6 headings, 12
  // bullets still give the narrative wording and 13 give the list wording.
  const char* structure = counts.bullets >= 6 && counts.bullets > 2 * counts.headings
                              ? "structured bulleted lists and actionable takeaways"
                              : "clean section headings with cohesive narrative paragraphs";
  // Limits only the printed number, after the cadence was chosen from the real average: 3 is shown
  // as 8, and 60 as 35.
  const uint64_t shown = std::clamp<uint64_t>(average, 8, 35);
  return "User style profile (" + std::to_string(sampled) + " pages sampled): " + cadence +
         " (~" + std::to_string(shown) + " words/sentence) with " + structure + ".";
}

std::string derive_style_profile(const std::string& workspace) {
  auto conn = db::open_workspace_db(workspace);
  if (!conn) return kDefaultStyleProfile;
  auto pages = db::query_scoped_context(*conn, std::nullopt);
  if (!pages) return kDefaultStyleProfile;
  return style_profile_of(*pages);
}

}  // namespace kestry::ai
