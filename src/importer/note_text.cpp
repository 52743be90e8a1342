/*
 * Picks the decoder by the byte-order mark and returns UTF-8. The mark is cut off before decoding,
 * so it never reaches the text. Without a mark the bytes are taken as UTF-8 and sanitized.
 */
#include "importer/note_text.h"

#include <cstdint>

#include "common/unicode.h"

namespace kestry::importer {
namespace {

// One to four bytes by range, six bits in each continuation byte: 0x20AC becomes E2 82 AC. The
// caller replaces surrogates beforehand, as nothing here rejects them.
void append_utf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Unpaired surrogates and a trailing odd byte become U+FFFD.
std::string from_utf16(std::string_view bytes, bool big_endian) {
  std::string out;
  out.reserve(bytes.size());
  auto unit = [&](std::size_t at) -> uint32_t {
    // Unsigned first: a plain `char` of 0x80 or more could be negative and would spoil the shifted
    // value.
    const auto a = static_cast<unsigned char>(bytes[at]);
    const auto b = static_cast<unsigned char>(bytes[at + 1]);
    return big_endian ? (uint32_t{a} << 8 | b) : (uint32_t{b} << 8 | a);
  };
  constexpr uint32_t kReplacement = 0xFFFD;
  std::size_t at = 0;
  while (at + 1 < bytes.size()) {
    const uint32_t u = unit(at);
    at += 2;
    if (u >= 0xD800 && u <= 0xDBFF && at + 1 < bytes.size()) {
      // The second unit is only looked at; `at` moves past it once it proves to be a low
      // surrogate. After an unpaired high one, the next unit is therefore decoded by itself. D83D
      // DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      const uint32_t low = unit(at);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        at += 2;
        append_utf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
        continue;
      }
    }
    append_utf8(out, u >= 0xD800 && u <= 0xDFFF ? kReplacement : u);
  }
  if (at < bytes.size()) append_utf8(out, kReplacement);
  return out;
}

}  // namespace

std::string note_text(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) return sanitize_utf8(bytes.substr(3));
  if (bytes.starts_with("\xFF\xFE")) return from_utf16(bytes.substr(2), false);
  if (bytes.starts_with("\xFE\xFF")) return from_utf16(bytes.substr(2), true);
  return sanitize_utf8(bytes);
}

}  // namespace kestry::importer
