/*
 * Reduces loosely written input to forms that can be compared, scored or quoted. Ids, statuses and
 * priorities are trimmed before they are read, so stray white space doesn't change the result. The
 * snippet reader makes one pass over the content with two flags, then replaces entities, trims and
 * cuts.
 */
#include "ai/context_parsing.h"

#include <unicode/utf8.h>

#include <algorithm>

#include "ai/assistant_text.h"
#include "common/unicode.h"

namespace kestry::ai {

std::string normalize_page_id(std::string_view text) {
  std::string id = replace_all(trim_unicode_view(text), "\\", "/");
  std::string_view view = id;
  while (view.starts_with('/')) view.remove_prefix(1);
  while (view.ends_with('/')) view.remove_suffix(1);
  // Runs after the slashes are gone, so " \notes\a.MD/ " becomes "notes/a.MD" and then "notes/a".
  if (ends_with_ignoring_ascii_case(view, ".md")) view.remove_suffix(3);
  return std::string(view);
}

bool is_done_status(std::string_view status) {
  const std::string s = ascii_lower(trim_unicode_view(status));
  return s == "done" || s == "completed";
}

double priority_weight(const std::optional<std::string>& priority) {
  if (!priority) return 0;
  const std::string p = ascii_lower(trim_unicode_view(*priority));
  if (p == "urgent") return 35;
  if (p == "high") return 25;
  if (p == "medium") return 15;
  if (p == "low") return 5;
  return 0;
}

namespace {

// Line feed and carriage return are left out because html_to_snippet turns them into line breaks.
bool is_snippet_space(UChar32 c) {
  switch (c) {
    case '\t': case 0x0B: case 0x0C: case ' ': case 0x85: case 0xA0: case 0x1680:
    case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

}  // namespace

std::string html_to_snippet(std::string_view content, std::size_t limit) {
  std::string out;
  out.reserve(std::min(limit + 128, content.size()));
  bool in_tag = false;
  bool last_space = false;
  const auto* bytes = reinterpret_cast<const uint8_t*>(content.data());
  // U8_NEXT works with 32-bit offsets, so content beyond INT32_MAX bytes is not scanned.
  const auto length = static_cast<int32_t>(std::min<std::size_t>(content.size(), INT32_MAX));
  // Doubling a limit above SIZE_MAX / 2 would wrap to a small number and stop the scan early.
  const std::size_t stop = limit > SIZE_MAX / 2 ? SIZE_MAX : limit * 2;
  int32_t at = 0;
  while (at < length && out.size() < stop) {
    const int32_t start = at;
    UChar32 c = 0;
    // Moves `at` past the character; an ill-formed sequence gives a negative value, which matches
    // no case and reaches the last branch.
    U8_NEXT(bytes, at, length, c);
    if (c == '<') {
      in_tag = true;
    } else if (c == '>') {
      in_tag = false;
      if (!last_space && (out.empty() || out.back() != '\n')) {
        out += ' ';
        last_space = true;
      }
    } else if (in_tag) {
      continue;
    } else if (is_snippet_space(c)) {
      if (!last_space) {
        out += ' ';
        last_space = true;
      }
    } else if (c == '\n' || c == '\r') {
      // Swallows spaces after the break, so "a\r\n  b" becomes "a\nb".
      last_space = true;
      if (out.empty() || out.back() != '\n') out += '\n';
    } else {
      // Bytes that are not UTF-8 are kept as they came; the writers replace them later.
      out.append(content.substr(start, at - start));
      last_space = false;
    }
  }
  // Done after the scan, so the text "&lt;b&gt;" ends as "<b>" and isn't dropped as a tag.
  for (auto [from, to] : {std::pair<const char*, const char*>{"&nbsp;", " "},
                          {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"},
                          {"&quot;", "\""}, {"&#39;", "'"}}) {
    out = replace_all(out, from, to);
  }
  return cut_with_ellipsis(trim_unicode_view(out), limit);
}

}  // namespace kestry::ai
