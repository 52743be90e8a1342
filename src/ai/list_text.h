// Sentences, lines and list text for Toval's rewrites, and the cleaning of a page title taken
// from the user's words. Lengths and positions are UTF-8 bytes; "trimmed" is Unicode white
// space.
//
// Style index 0-3 picks the list form and the word limit of `shorten_list_line`:
//   0 "- **<label>:** <s>."  5 words     1 "- [ ] <s>."  3 words
//   2 "<n>. <s>."            4 words     3 "* <s>."      6 words
//
// Thread-safety: pure functions.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestry::ai {

// Space, double quote, single quote, full stop and colon removed from both ends, repeatedly.
std::string trim_title_punctuation(std::string_view text);

// Pieces between every "." and line break, trimmed, those longer than 8 bytes kept.
std::vector<std::string> sentences_of(std::string_view text);
// The first such piece that is not empty, whatever its length.
std::optional<std::string> first_sentence(std::string_view text);
// Pieces between line breaks, trimmed, empty ones dropped.
std::vector<std::string> nonblank_lines(std::string_view text);
// Entries trimmed, empty ones dropped.
std::vector<std::string> nonblank_entries(const std::vector<std::string>& entries);

// Each sentence with its trailing full stops replaced by exactly one.
std::vector<std::string> format_labelled_sentences(const std::vector<std::string>& sentences);
std::vector<std::string> format_checkbox_sentences(const std::vector<std::string>& sentences);
std::vector<std::string> format_numbered_sentences(const std::vector<std::string>& sentences);
std::vector<std::string> format_bullet_sentences(const std::vector<std::string>& sentences);
// Lines as they are, behind "<n>. ", "- ", "- [ ] " or "* **Focus:** ".
std::vector<std::string> format_numbered_lines(const std::vector<std::string>& lines);
std::vector<std::string> format_dash_lines(const std::vector<std::string>& lines);
std::vector<std::string> format_checkbox_lines(const std::vector<std::string>& lines);
std::vector<std::string> format_focus_lines(const std::vector<std::string>& lines);

// Leading repetitions of "- [ ]", "- [x]", "- [X]", "[ ]", "[x]", "[X]", "- ", "* ", "+ "
// removed in that order, then trimmed.
std::string strip_list_marker(std::string_view line);
// A list line split into a normalised marker ("- [x] " for either case of x, "- [ ] " or "- ")
// and the item's text; a line without a marker gets "- " and keeps all of its text.
struct ListItem {
  std::string_view marker;
  std::string_view text;
};
ListItem normalize_list_item(std::string_view trimmed_line);
// A normalised marker and at most the style's number of words.
std::string shorten_list_line(std::string_view line, int style);
// The trimmed line behind "- " unless it already starts with "- " or "* " (and not "[").
std::string ensure_bullet(std::string_view line);

}  // namespace kestry::ai
