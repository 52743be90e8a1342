#include "db/index_text.h"

namespace kestry::db {
namespace {

bool is_alnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}
bool is_media_type_char(char c) {
  return is_alnum(c) || c == '.' || c == '+' || c == '_' || c == '-';
}
bool is_base64_char(char c) { return is_alnum(c) || c == '+' || c == '/' || c == '='; }
bool is_lower_hex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// The length of a match of data:image/[a-zA-Z0-9.+_-]+;base64,[A-Za-z0-9+/=]+ at `at`, or 0.
// The media type cannot hold ';', so the first ';' after it decides; no backtracking needed.
size_t inline_image_match(std::string_view s, size_t at) {
  constexpr std::string_view kHead = "data:image/";
  constexpr std::string_view kMarker = ";base64,";
  if (s.substr(at, kHead.size()) != kHead) return 0;
  size_t i = at + kHead.size();
  const size_t type_start = i;
  while (i < s.size() && is_media_type_char(s[i])) ++i;
  if (i == type_start || s.substr(i, kMarker.size()) != kMarker) return 0;
  i += kMarker.size();
  const size_t data_start = i;
  while (i < s.size() && is_base64_char(s[i])) ++i;
  return i == data_start ? 0 : i - at;
}

// The length of a match of blob_ref:[a-f0-9]{64} at `at`, or 0.
size_t blob_ref_match(std::string_view s, size_t at) {
  constexpr std::string_view kHead = "blob_ref:";
  if (s.substr(at, kHead.size()) != kHead) return 0;
  const size_t start = at + kHead.size();
  if (s.size() < start + 64) return 0;
  for (size_t i = start; i < start + 64; ++i)
    if (!is_lower_hex(s[i])) return 0;
  return kHead.size() + 64;
}

// Removes every match of `matcher`, scanning left to right without overlaps.
template <class Matcher>
std::string remove_matches(std::string_view s, Matcher matcher) {
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    if (const size_t n = matcher(s, i); n > 0) {
      i += n;
    } else {
      out.push_back(s[i++]);
    }
  }
  return out;
}

// Every match of <[^>]+> becomes one space.
std::string tags_to_spaces(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    if (s[i] == '<' && i + 1 < s.size() && s[i + 1] != '>') {
      const size_t close = s.find('>', i + 1);
      if (close == std::string_view::npos) {
        // No '>' follows, so no later '<' can start a tag either.
        out.append(s.substr(i));
        break;
      }
      out.push_back(' ');
      i = close + 1;
    } else {
      out.push_back(s[i++]);
    }
  }
  return out;
}

// One pass, left to right; replaced text is not looked at again.
void replace_all(std::string& s, std::string_view from, std::string_view to) {
  size_t at = s.find(from);
  if (at == std::string::npos) return;
  std::string out;
  out.reserve(s.size());
  size_t done = 0;
  for (; at != std::string::npos; at = s.find(from, done)) {
    out.append(s, done, at - done);
    out.append(to);
    done = at + from.size();
  }
  out.append(s, done, std::string::npos);
  s = std::move(out);
}

}  // namespace

std::string strip_page_text_for_index(std::string_view text) {
  if (text.empty()) return {};
  std::string s(text);
  if (s.find("data:image/") != std::string::npos) s = remove_matches(s, inline_image_match);
  if (s.find("blob_ref:") != std::string::npos) s = remove_matches(s, blob_ref_match);
  s = tags_to_spaces(s);
  replace_all(s, "&quot;", "\"");
  replace_all(s, "&apos;", "'");
  replace_all(s, "&amp;", "&");
  replace_all(s, "&lt;", "<");
  replace_all(s, "&gt;", ">");
  replace_all(s, "&nbsp;", " ");
  return s;
}

}  // namespace kestry::db
