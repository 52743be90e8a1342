// Unicode text helpers: white-space trimming, full lower-casing and UTF-8 validity.
//
// Text in the program is UTF-8 in std::string. Text from outside (file names, file contents,
// command arguments) may hold bytes that are not UTF-8; such text is converted once, where it
// enters, with `sanitize_utf8` (or `path_to_utf8` for file names), so that every later writer
// (JSON, SQLite, the console) only ever sees valid UTF-8.
//
// White space is the Unicode White_Space property (ICU `u_isUWhiteSpace`), not the C locale's
// `isspace`: U+00A0, U+2003, U+3000 and the line separators count, U+200B does not.
//
// Thread-safety: every function is pure and may be called from any thread.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kestry {

// `text` without leading and trailing White_Space characters. Bytes that are not UTF-8 count as
// non-white-space and are kept unchanged.
std::string_view trim_unicode_view(std::string_view text);
std::string trim_unicode(std::string_view text);
// The same at one end only.
std::string_view trim_unicode_start_view(std::string_view text);
std::string_view trim_unicode_end_view(std::string_view text);

// True when `text` is empty once white space is removed from both ends.
bool is_blank(std::string_view text);

// Full, locale-independent lower-casing: one character may become several ("İ" -> "i̇"), and a
// capital sigma at the end of a word becomes "ς" (elsewhere "σ"). Bytes that are not UTF-8
// become U+FFFD first.
std::string to_lower_full(std::string_view text);

// True when `text` is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool is_valid_utf8(std::string_view text);

// `text` with every ill-formed sequence replaced by U+FFFD, one per maximal ill-formed subpart
// (the Unicode/WHATWG practice): "\xF0\x90\x80" gives one U+FFFD, "\xC0\x80" two. Valid text
// comes back unchanged.
std::string sanitize_utf8(std::string_view text);

// A file name as UTF-8 text, the bytes that are not UTF-8 replaced by U+FFFD. This is where
// file names read from disk enter the program; the result is for display, ids and records, and
// cannot be turned back into the original name when a replacement happened.
std::string path_to_utf8(const std::filesystem::path& path);

}  // namespace kestry
