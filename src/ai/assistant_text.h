// The assistant's text helpers: cuts on UTF-8 character boundaries, the token estimate and
// budget cut, ASCII case folding, and the alphanumeric test that splits a request into words.
// White space and full lower-casing are common/unicode.h's (ICU).
//
// No tokenizer exists: every token figure is `estimate_tokens`, characters / 3.8 rounded up.
//
// Thread-safety: pure functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kestry::ai {

// The largest position <= `at` (and <= the size) that does not fall inside a UTF-8 character.
std::size_t char_boundary_before(std::string_view text, std::size_t at);

// `text` when it has at most `limit` bytes; else its start up to a character boundary at or
// before `limit`, followed by "...".
std::string cut_with_ellipsis(std::string_view text, std::size_t limit);

// 0 for an empty text, else ceil(characters / 3.8), characters being the bytes that are not
// UTF-8 continuation bytes.
std::uint64_t estimate_tokens(std::string_view text);

// At most 4 * n bytes, cut at a character boundary and followed by "..." when cut.
std::string truncate_to_token_budget(std::string_view text, std::uint64_t n);

std::string ascii_lower(std::string_view text);
bool equals_ignoring_ascii_case(std::string_view a, std::string_view b);
bool ends_with_ignoring_ascii_case(std::string_view text, std::string_view suffix);

// Unicode Alphabetic, or a number of category Nd, Nl or No.
bool is_alphanumeric(char32_t c);

// The pieces of `text` between characters that are not alphanumeric, in order; bytes that are
// not UTF-8 separate pieces.
std::vector<std::string> alphanumeric_words(std::string_view text);

// The pieces of `text` between runs of White_Space characters, none empty.
std::vector<std::string_view> white_space_words(std::string_view text);

// Every occurrence of `from` replaced by `to`, left to right.
std::string replace_all(std::string_view text, std::string_view from, std::string_view to);

// The pieces between `separator`s (empty pieces kept).
std::vector<std::string_view> split_on(std::string_view text, char separator);

}  // namespace kestry::ai
