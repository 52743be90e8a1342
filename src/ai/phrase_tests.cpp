/*
 * Plain substring helpers that scan the phrases in the order given; an empty list matches nothing
 * and strips nothing.
 */
#include "ai/phrase_tests.h"

#include "ai/assistant_text.h"

namespace kestry::ai {

bool contains_any(std::string_view text, std::span<const std::string_view> phrases) {
  for (auto phrase : phrases) {
    if (text.find(phrase) != std::string_view::npos) return true;
  }
  return false;
}

bool contains_any(std::string_view text, std::initializer_list<std::string_view> phrases) {
  return contains_any(text, std::span<const std::string_view>(phrases.begin(), phrases.size()));
}

std::string strip_phrases(std::string_view text, std::span<const std::string_view> phrases) {
  std::string out(text);
  // Each removal works on the previous result, so order matters: taking "note" out before "note
  // about" leaves " about", which the longer phrase no longer matches.
  for (auto phrase : phrases) out = replace_all(out, phrase, "");
  return out;
}

// The result is a view into the caller's text and must not outlive it.
std::string_view unquote(std::string_view text) {
  while (text.starts_with('"')) text.remove_prefix(1);
  while (text.ends_with('"')) text.remove_suffix(1);
  return text;
}

}  // namespace kestry::ai
