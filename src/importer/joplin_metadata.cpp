/*
 * Cuts an exported item in two by searching from the bottom up: the last type line first, then the
 * nearest blank line above it. What stands above that blank line is rejoined with LF as the body,
 * and what follows is read for the kept keys. The lines are views into the caller's text, so they
 * hold only while that text lives.
 */
#include "importer/joplin_metadata.h"

#include <optional>
#include <vector>

#include "common/unicode.h"

namespace kestry::importer {
namespace {

std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  for (;;) {
    const std::size_t lf = text.find('\n');
    std::string_view line = text.substr(0, lf);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (lf == std::string_view::npos) return lines;
    text.remove_prefix(lf + 1);
  }
}

bool is_item_type_line(std::string_view line) {
  const std::string_view t = trim_unicode_view(line);
  return t == "type_: 1" || t == "type_: 2" || t == "type_: 4";
}

bool is_kept_key(std::string_view key) {
  return key == "author" || key == "source_url" || key == "created_time" || key == "updated_time";
}

// The blank line that opens the block: the nearest one above the last type line that has one.
std::optional<std::size_t> block_start(const std::vector<std::string_view>& lines) {
  // For the lines "Title", "", "Body", "", "id: 1", "type_: 1" the type line is index 5 and the
  // result 3, so the blank line inside the note stays in the body.
  for (std::size_t t = lines.size(); t-- > 0;) {
    if (!is_item_type_line(lines[t])) continue;
    for (std::size_t b = t; b-- > 0;)
      if (trim_unicode_view(lines[b]).empty()) return b;
  }
  return std::nullopt;
}

}  // namespace

JoplinItem split_joplin_metadata(std::string_view text) {
  const std::vector<std::string_view> lines = lines_of(text);
  const std::optional<std::size_t> start = block_start(lines);
  if (!start) return {{}, std::string(text)};
  JoplinItem item;
  std::string body;
  for (std::size_t i = 0; i < *start; ++i) {
    if (i > 0) body += '\n';
    body.append(lines[i]);
  }
  item.body = trim_unicode(body);
  for (std::size_t i = *start; i < lines.size(); ++i) {
    const std::string_view line = trim_unicode_view(lines[i]);
    // The line is already trimmed, so a key without a value ("author:") holds no ": " and is
    // skipped. The first ": " splits, so a value may hold another.
    const std::size_t colon = line.find(": ");
    if (colon == std::string_view::npos) continue;
    const std::string key(trim_unicode_view(line.substr(0, colon)));
    if (!is_kept_key(key)) continue;
    item.metadata.insert_or_assign(key, Json(std::string(trim_unicode_view(line.substr(colon + 2)))));
  }
  return item;
}

}  // namespace kestry::importer
