/*
 * Measures, cuts, compares and splits UTF-8 text without keeping any state between calls. Two
 * private byte tests carry much of it: the continuation-byte test serves both the boundary search
 * and the token estimate, and the one-character fold serves the case-insensitive comparisons. The
 * token budget cut goes through the ellipsis cut, which in turn asks for a character boundary. The
 * splitters that return views point into the caller's text, so that text must outlive the result.
 */
#include "ai/assistant_text.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cmath>
#include <limits>

namespace kestry::ai {
namespace {

// UTF-8 continuation bytes have the form 10xxxxxx, so masking with 0xC0 leaves 0x80 for them
// alone.
bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

char ascii_lower_char(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

}  // namespace

// Steps back while the byte at the cut is a continuation byte. In "é" (C3 A9) position 1 falls on
// A9, so the answer is 0. The size check comes first because the loop reads text[at].
std::size_t char_boundary_before(std::string_view text, std::size_t at) {
  if (at >= text.size()) return text.size();
  while (at > 0 && is_continuation(static_cast<unsigned char>(text[at]))) --at;
  return at;
}

// The limit bounds the kept part, not the result, which can be three bytes longer. "aéb" with
// limit 2 would split the é, so the result is "a...".
std::string cut_with_ellipsis(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return std::string(text);
  std::string out(text.substr(0, char_boundary_before(text, limit)));
  out += "...";
  return out;
}

std::uint64_t estimate_tokens(std::string_view text) {
  if (text.empty()) return 0;
  std::uint64_t chars = 0;
  for (char c : text) chars += is_continuation(static_cast<unsigned char>(c)) ? 0 : 1;
  // Ten characters give 2.63, which rounds up to 3, so a text with even one character costs at
  // least one token.
  const double estimate = std::ceil(static_cast<double>(chars) / 3.8);
  if (estimate <= 0) return 0;
  // The largest uint64 rounds up to 2^64 as a double, and casting a value that high back would be
  // undefined, so it is clamped here.
  if (estimate >= static_cast<double>(std::numeric_limits<std::uint64_t>::max())) {
    return std::numeric_limits<std::uint64_t>::max();
  }
  return static_cast<std::uint64_t>(estimate);
}

std::string truncate_to_token_budget(std::string_view text, std::uint64_t n) {
  // Multiplying a huge budget by 4 would wrap to a small limit, so such a budget becomes the
  // largest value instead. The limit counts bytes, where estimate_tokens counts characters.
  const std::uint64_t limit =
      n > std::numeric_limits<std::uint64_t>::max() / 4 ? std::numeric_limits<std::uint64_t>::max()
                                                        : n * 4;
  if (text.size() <= limit) return std::string(text);
  return cut_with_ellipsis(text, static_cast<std::size_t>(limit));
}

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ascii_lower_char(c);
  return out;
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower_char(a[i]) != ascii_lower_char(b[i])) return false;
  }
  return true;
}

bool ends_with_ignoring_ascii_case(std::string_view text, std::string_view suffix) {
  // The size test must come first: with a longer suffix the unsigned subtraction would wrap and
  // substr would throw.
  return text.size() >= suffix.size() &&
         equals_ignoring_ascii_case(text.substr(text.size() - suffix.size()), suffix);
}

bool is_alphanumeric(char32_t c) {
  const auto cp = static_cast<UChar32>(c);
  // Decimal digits are not Alphabetic, so "7" passes only through the category test below.
  if (u_hasBinaryProperty(cp, UCHAR_ALPHABETIC)) return true;
  const int8_t type = u_charType(cp);
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

std::vector<std::string> alphanumeric_words(std::string_view text) {
  std::vector<std::string> words;
  std::string current;
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  int32_t at = 0;
  while (at < length) {
    const int32_t start = at;
    UChar32 c = 0;
    // U8_NEXT moves `at` past the character and gives a negative value for ill-formed bytes, which
    // then end the word like punctuation. "a-b2" gives "a" and "b2".
    U8_NEXT(bytes, at, length, c);
    if (c >= 0 && is_alphanumeric(static_cast<char32_t>(c))) {
      current.append(text.substr(start, at - start));
    } else if (!current.empty()) {
      words.push_back(std::move(current));
      // A moved-from string has no promised content, so it is cleared before the next word is
      // built in it.
      current.clear();
    }
  }
  if (!current.empty()) words.push_back(std::move(current));
  return words;
}

std::vector<std::string_view> white_space_words(std::string_view text) {
  std::vector<std::string_view> words;
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  int32_t at = 0;
  int32_t word_start = -1;
  while (at < length) {
    const int32_t start = at;
    UChar32 c = 0;
    U8_NEXT(bytes, at, length, c);
    // Ill-formed bytes are not white space, so here they stay inside a word, unlike in
    // alphanumeric_words.
    const bool space = c >= 0 && u_isUWhiteSpace(c);
    if (space && word_start >= 0) {
      words.push_back(text.substr(word_start, start - word_start));
      word_start = -1;
    } else if (!space && word_start < 0) {
      word_start = start;
    }
  }
  // A word that runs to the end meets no closing space and is added here.
  if (word_start >= 0) words.push_back(text.substr(word_start));
  return words;
}

std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
  // An empty `from` is found at every position without moving `at` forward, so the loop would
  // never end.
  if (from.empty()) return std::string(text);
  std::string out;
  std::size_t at = 0;
  for (std::size_t hit; (hit = text.find(from, at)) != std::string_view::npos;) {
    out.append(text.substr(at, hit - at));
    out.append(to);
    // The search resumes after the match in the source text, so inserted text is not searched
    // again: "aaa" with "aa" replaced by "b" gives "ba".
    at = hit + from.size();
  }
  out.append(text.substr(at));
  return out;
}

std::vector<std::string_view> split_on(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  std::size_t at = 0;
  for (;;) {
    const std::size_t hit = text.find(separator, at);
    if (hit == std::string_view::npos) {
      // The rest is added even when empty, so the result has at least one piece: "a," gives "a"
      // and "", and an empty text gives one empty piece.
      pieces.push_back(text.substr(at));
      return pieces;
    }
    pieces.push_back(text.substr(at, hit - at));
    at = hit + 1;
  }
}

}  // namespace kestry::ai
