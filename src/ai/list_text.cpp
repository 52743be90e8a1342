/*
 * Cuts text into trimmed pieces and puts list markers on single lines or takes them off. The
 * functions that split a text go through trimmed_pieces and differ in their separators and in
 * which pieces they keep. The format functions go through numbered, which hands each item with its
 * index to a lambda that builds one line. Nothing is shared between calls, so they can run in any
 * order.
 */
#include "ai/list_text.h"

#include <fmt/format.h>

#include "ai/assistant_text.h"
#include "common/unicode.h"

namespace kestry::ai {
namespace {

// The characters listed are single-byte ASCII, so trimming byte by byte cannot cut a UTF-8
// character in two.
bool is_title_punctuation(char c) {
  return c == ' ' || c == '"' || c == '\'' || c == '.' || c == ':';
}

// Pieces between any of `separators`, trimmed.
std::vector<std::string> trimmed_pieces(std::string_view text, std::string_view separators) {
  std::vector<std::string> pieces;
  std::size_t at = 0;
  for (;;) {
    // Empty pieces stay in: "a..b" cut at "." gives "a", "" and "b", and an empty text gives one
    // empty piece. The callers do the filtering.
    const std::size_t hit = text.find_first_of(separators, at);
    pieces.push_back(trim_unicode(text.substr(at, hit == std::string_view::npos ? hit : hit - at)));
    if (hit == std::string_view::npos) return pieces;
    at = hit + 1;
  }
}

std::string_view without_trailing_stops(std::string_view s) {
  while (s.ends_with('.')) s.remove_suffix(1);
  return s;
}

template <class Line>
std::vector<std::string> numbered(const std::vector<std::string>& items, Line line) {
  std::vector<std::string> out;
  out.reserve(items.size());
  for (std::size_t i = 0; i < items.size(); ++i) out.push_back(line(i, items[i]));
  return out;
}

void strip_repeated(std::string_view& s, std::string_view prefix) {
  while (s.starts_with(prefix)) s.remove_prefix(prefix.size());
}

}  // namespace

std::string trim_title_punctuation(std::string_view text) {
  while (!text.empty() && is_title_punctuation(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_title_punctuation(text.back())) text.remove_suffix(1);
  return std::string(text);
}

std::vector<std::string> sentences_of(std::string_view text) {
  std::vector<std::string> kept;
  for (auto& piece : trimmed_pieces(text, ".\n")) {
    // The size is in bytes and must be 9 or more. "Version 1.5 is out" is cut at its dot into
    // "Version 1", 9 bytes and kept, and "5 is out", 8 bytes and dropped.
    if (piece.size() > 8) kept.push_back(std::move(piece));
  }
  return kept;
}

std::optional<std::string> first_sentence(std::string_view text) {
  for (auto& piece : trimmed_pieces(text, ".\n")) {
    if (!piece.empty()) return std::move(piece);
  }
  return std::nullopt;
}

std::vector<std::string> nonblank_lines(std::string_view text) {
  std::vector<std::string> kept;
  for (auto& piece : trimmed_pieces(text, "\n")) {
    if (!piece.empty()) kept.push_back(std::move(piece));
  }
  return kept;
}

std::vector<std::string> nonblank_entries(const std::vector<std::string>& entries) {
  std::vector<std::string> kept;
  for (const auto& entry : entries) {
    std::string t = trim_unicode(entry);
    if (!t.empty()) kept.push_back(std::move(t));
  }
  return kept;
}

std::vector<std::string> format_labelled_sentences(const std::vector<std::string>& sentences) {
  static constexpr const char* kLabels[] = {"Primary Objective", "Key Requirement",
                                            "Implementation Detail", "Verification Metric",
                                            "Deliverable"};
  return numbered(sentences, [](std::size_t i, const std::string& s) {
    // From the fifth sentence on, index 4 and above, the label stays "Deliverable".
    return fmt::format("- **{}:** {}.", kLabels[i < 4 ? i : 4], without_trailing_stops(s));
  });
}

std::vector<std::string> format_checkbox_sentences(const std::vector<std::string>& sentences) {
  return numbered(sentences, [](std::size_t, const std::string& s) {
    return fmt::format("- [ ] {}.", without_trailing_stops(s));
  });
}

std::vector<std::string> format_numbered_sentences(const std::vector<std::string>& sentences) {
  return numbered(sentences, [](std::size_t i, const std::string& s) {
    return fmt::format("{}. {}.", i + 1, without_trailing_stops(s));
  });
}

std::vector<std::string> format_bullet_sentences(const std::vector<std::string>& sentences) {
  return numbered(sentences, [](std::size_t, const std::string& s) {
    return fmt::format("* {}.", without_trailing_stops(s));
  });
}

std::vector<std::string> format_numbered_lines(const std::vector<std::string>& lines) {
  return numbered(lines,
                  [](std::size_t i, const std::string& l) { return fmt::format("{}. {}", i + 1, l); });
}

std::vector<std::string> format_dash_lines(const std::vector<std::string>& lines) {
  return numbered(lines, [](std::size_t, const std::string& l) { return "- " + l; });
}

std::vector<std::string> format_checkbox_lines(const std::vector<std::string>& lines) {
  return numbered(lines, [](std::size_t, const std::string& l) { return "- [ ] " + l; });
}

std::vector<std::string> format_focus_lines(const std::vector<std::string>& lines) {
  return numbered(lines, [](std::size_t, const std::string& l) { return "* **Focus:** " + l; });
}

std::string strip_list_marker(std::string_view line) {
  // The list is gone through once, so "- - a" gives "a" but "* - a" gives "- a": the dash has had
  // its turn before the star goes.
  for (std::string_view prefix : {"- [ ]", "- [x]", "- [X]", "[ ]", "[x]", "[X]", "- ", "* ", "+ "}) {
    strip_repeated(line, prefix);
  }
  return trim_unicode(line);
}

ListItem normalize_list_item(std::string_view s) {
  // Boxes are tested before the plain dash, which would also match "- [x] a" and leave "[x] a" as
  // the text. The returned text is a view into `s`, so the caller's string must outlive the item.
  if (s.starts_with("- [x] ") || s.starts_with("- [X] ")) return {"- [x] ", s.substr(6)};
  if (s.starts_with("- [ ] ")) return {"- [ ] ", s.substr(6)};
  if (s.starts_with("[x] ") || s.starts_with("[X] ")) return {"- [x] ", s.substr(4)};
  if (s.starts_with("[ ] ")) return {"- [ ] ", s.substr(4)};
  if (s.starts_with("- ") || s.starts_with("* ")) return {"- ", s.substr(2)};
  return {"- ", s};
}

std::string shorten_list_line(std::string_view line, int style) {
  static constexpr std::size_t kWordLimits[] = {5, 3, 4, 6};
  const auto [marker, s] = normalize_list_item(trim_unicode_view(line));
  // A style outside 0 to 3 falls back to the first limit, five words.
  const std::size_t limit = kWordLimits[style >= 0 && style < 4 ? style : 0];
  const auto words = white_space_words(s);
  // Text within the limit keeps its own spacing; longer text is rebuilt with single spaces. With
  // style 1, "* one two three four" becomes "- one two three".
  std::string rest(s);
  if (words.size() > limit) {
    rest.clear();
    for (std::size_t i = 0; i < limit; ++i) {
      if (i > 0) rest += ' ';
      rest += words[i];
    }
  }
  return std::string(marker) + rest;
}

std::string ensure_bullet(std::string_view line) {
  std::string t = trim_unicode(line);
  // A box without a dash gets one, so "[ ] a" becomes "- [ ] a". A star is kept, unlike in
  // normalize_list_item, which turns it into a dash.
  if (t.size() < 2 || t.starts_with('[') || !(t.starts_with("- ") || t.starts_with("* "))) {
    return "- " + t;
  }
  return t;
}

}  // namespace kestry::ai
