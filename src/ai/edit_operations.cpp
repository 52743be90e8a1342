// The operations of Toval's edit engine that read a selection's lines: list detection, the
// topic classifier and the plain forms of fix, bullets and shorten.
#include <fmt/format.h>

#include "ai/assistant_text.h"
#include "ai/edit_engine.h"
#include "ai/edit_texts.h"
#include "ai/list_text.h"
#include "ai/phrase_tests.h"

namespace kestry::ai {
namespace {

namespace texts = edit_texts;

// The result is a view into the caller's text and must be copied before that text goes away. A
// text of stops alone comes back empty.
std::string_view without_trailing_stops(std::string_view s) {
  while (s.ends_with('.')) s.remove_suffix(1);
  return s;
}

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

// Markers count only at the very start of the line; an indented one does not match here.
bool looks_like_item(std::string_view line) {
  const std::size_t n = line.size();
  if (n > 4 &&
      (line.starts_with("- [ ]") || line.starts_with("- [x]") || line.starts_with("- [X]"))) {
    return true;
  }
  if (n >= 3 && (line.starts_with("[ ]") || line.starts_with("[x]") || line.starts_with("[X]"))) {
    return true;
  }
  if (n > 4 && (line.starts_with("* [ ]") || line.starts_with("* [x]"))) return true;
  if (n >= 2 && (line.starts_with("- ") || line.starts_with("* ") || line.starts_with("+ "))) {
    return true;
  }
  // Only the first character must be a digit, so numbers of several digits pass too: "12. Draft"
  // is an item.
  return n > 2 && is_ascii_digit(line.front()) && line.find(". ") != std::string_view::npos;
}

// Asking for more words than there are returns them all.
std::string join_words(const std::vector<std::string_view>& words, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count && i < words.size(); ++i) {
    if (i > 0) out += ' ';
    out += words[i];
  }
  return out;
}

}  // namespace

bool is_list_like(const std::vector<std::string>& lines) {
  for (const auto& line : lines) {
    if (looks_like_item(line)) return true;
  }
  // The marker test above matters only for a single line, since two or more give true either way.
  // No lines give false.
  return lines.size() > 1;
}

// The row order of kTopics settles ties: "review the test plan" matches two rows and becomes
// "review".
std::string_view classify_line_topic(std::string_view lowered_item) {
  for (const auto& topic : texts::kTopics) {
    if (contains_any(lowered_item, topic.keywords)) return topic.name;
  }
  return texts::kTopics.back().name;
}

std::string fix_selection_text(std::string_view selection, int variant) {
  switch (variant) {
    case 0:
    case 2:
      // Ends in exactly one full stop, whether the selection had none or several: "Done..."
      // becomes "Done.".
      return std::string(without_trailing_stops(selection)) + ".";
    case 1: {
      const auto words = white_space_words(selection);
      return words.empty() ? std::string(selection) : join_words(words, words.size());
    }
    default:
      return std::string(selection);
  }
}

std::string bullet_selection_text(std::string_view selection, int variant) {
  const auto sentences = sentences_of(selection);
  // With no sentence to list, the whole selection goes into one bullet of the same variant.
  if (sentences.empty()) {
    return fmt::format(fmt::runtime(texts::kSingleBullets[variant]), selection);
  }
  std::vector<std::string> lines;
  switch (variant) {
    case 0:
      lines = format_labelled_sentences(sentences);
      break;
    case 1:
      lines = format_checkbox_sentences(sentences);
      break;
    case 2:
      lines = format_numbered_sentences(sentences);
      break;
    default:
      lines = format_bullet_sentences(sentences);
  }
  return fmt::format("{}", fmt::join(lines, "\n"));
}

std::string shorten_selection_text(std::string_view selection, int variant) {
  const auto words = white_space_words(selection);
  if (words.empty()) return std::string(selection);
  // In variant 1 a selection of ten words keeps its first eight.
  const std::string kept = join_words(words, texts::kShortenWordLimits[variant]);
  // The cut may fall right after a full stop, so stops are removed before one is added.
  return std::string(without_trailing_stops(kept)) + ".";
}

}  // namespace kestry::ai
