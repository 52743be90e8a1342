#include "format/page_tag_names.h"

#include <algorithm>
#include <cstring>

#include "common/text_places.h"
#include "common/unicode.h"

namespace kestry::format {
namespace {

bool is_ascii_letter(unsigned char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }

bool is_name_byte(unsigned char c) {
  return is_ascii_letter(c) || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '/';
}

// Whether a "#" at `at` may open a tag: it starts the text, or the character before it is white
// space or an opening bracket. White space is Unicode's: the Z categories, the ASCII controls
// from tab to carriage return, and U+0085 and U+180E. Every multi-byte form begins with a lead
// byte, so matching the bytes that end at `at` matches a whole character; an ill-formed byte
// (an overlong space among them) opens nothing.
bool opens_tag(std::string_view text, std::size_t at) {
  if (at == 0) return true;
  const auto last = static_cast<unsigned char>(text[at - 1]);
  if (last < 0x80) {
    return last == ' ' || (last >= '\t' && last <= '\r') || last == '(' || last == '[' ||
           last == '{';
  }
  if (at >= 2 && text[at - 2] == '\xC2') return last == 0x85 || last == 0xA0;  // NEL, NBSP
  if (at < 3) return false;
  const auto lead = static_cast<unsigned char>(text[at - 3]);
  const auto middle = static_cast<unsigned char>(text[at - 2]);
  switch (lead) {
    case 0xE1:  // U+1680, U+180E
      return (middle == 0x9A && last == 0x80) || (middle == 0xA0 && last == 0x8E);
    case 0xE2:  // U+2000 to U+200A, U+2028, U+2029, U+202F; U+205F
      return (middle == 0x80 && (last <= 0x8A || last == 0xA8 || last == 0xA9 || last == 0xAF)) ||
             (middle == 0x81 && last == 0x9F);
    case 0xE3:  // U+3000
      return middle == 0x80 && last == 0x80;
    default:
      return false;
  }
}

// The byte length of the name's first character at `at` (an ASCII letter, "_", or a letter
// from U+00C0 to U+024F, which take two bytes from C3 80 to C9 8F); 0 for none.
std::size_t first_name_character(std::string_view text, std::size_t at) {
  if (at >= text.size()) return 0;
  const auto c = static_cast<unsigned char>(text[at]);
  if (is_ascii_letter(c) || c == '_') return 1;
  if (at + 1 >= text.size()) return 0;
  const auto next = static_cast<unsigned char>(text[at + 1]);
  if ((next & 0xC0) != 0x80) return 0;
  return (c >= 0xC3 && c <= 0xC8) || (c == 0xC9 && next <= 0x8F) ? 2 : 0;
}

std::string lower_case_name(std::string_view name) {
  if (static_cast<unsigned char>(name.front()) >= 0x80) return to_lower_full(name);
  std::string lower(name);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

}  // namespace

// Written out by hand: the regular expression of the rule took most of a second on a 10 MB page,
// which a save pays each time. The tests hold the two to the same results.
std::vector<std::string> find_page_tag_names(std::string_view content, std::size_t most) {
  std::vector<std::string> names;
  TextPlaces seen(names);
  const char* const begin = content.data();
  std::size_t at = 0;
  while (at < content.size()) {
    const void* mark = std::memchr(begin + at, '#', content.size() - at);
    if (mark == nullptr) break;
    const auto hash_at = static_cast<std::size_t>(static_cast<const char*>(mark) - begin);
    at = hash_at + 1;
    if (!opens_tag(content, hash_at)) continue;
    const std::size_t first = first_name_character(content, at);
    if (first == 0) continue;
    std::size_t end = at + first;
    while (end < content.size() && is_name_byte(static_cast<unsigned char>(content[end]))) ++end;
    names.push_back(lower_case_name(content.substr(at, end - at)));
    if (!seen.add_last()) names.pop_back();
    if (names.size() > most) break;
    at = end;
  }
  return names;
}

std::string tag_id_for_name(std::string_view name) {
  std::string id = "tag_";
  id.append(name);
  std::replace(id.begin() + 4, id.end(), '/', '_');
  return id;
}

}  // namespace kestry::format
