// Local stand-in for the shared Unicode helpers, kept only until they land on main; the merge
// replaces this file with the real one.
#pragma once

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <string>
#include <string_view>

namespace kestry {

// Removes Unicode white space from both ends.
inline std::string trim_unicode(std::string_view text) {
  auto is_space_at = [&](int32_t i, int32_t* next) {
    UChar32 c;
    U8_NEXT(text.data(), i, static_cast<int32_t>(text.size()), c);
    *next = i;
    return c >= 0 && u_isUWhiteSpace(c);
  };
  int32_t begin = 0;
  const auto size = static_cast<int32_t>(text.size());
  while (begin < size) {
    int32_t next = 0;
    if (!is_space_at(begin, &next)) break;
    begin = next;
  }
  int32_t end = size;
  while (end > begin) {
    int32_t start = end;
    U8_BACK_1(reinterpret_cast<const uint8_t*>(text.data()), begin, start);
    int32_t next = 0;
    if (!is_space_at(start, &next)) break;
    end = start;
  }
  return std::string(text.substr(begin, end - begin));
}

// Full Unicode lower-casing (no locale).
inline std::string to_lower_full(std::string_view text) {
  std::string out;
  auto u = icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  u.toLower(icu::Locale::getRoot());
  u.toUTF8String(out);
  return out;
}

}  // namespace kestry
