/*
 * Picks a note's title by trying the front matter, the first heading and the file name in turn.
 * Each source that yields nothing usable hands over to the next, down to a fixed word.
 */
#include "importer/title_rule.h"

#include "common/unicode.h"

namespace kestry::importer {

std::optional<std::string> first_heading_title(std::string_view text) {
  std::size_t from = 0;
  // `from` may equal the size, for empty text or after a final newline; the last line is then
  // empty and the loop ends.
  while (from <= text.size()) {
    const std::size_t end = text.find('\n', from);
    const std::string_view line = trim_unicode_view(
        text.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from));
    if (!line.empty()) {
      // Any other first line ends the search, so "## Plan" or "#Plan" gives no title even if a "#
      // " heading follows.
      if (!line.starts_with("# ")) return std::nullopt;
      std::string title = trim_unicode(line.substr(2));
      if (title.empty()) return std::nullopt;
      return title;
    }
    if (end == std::string_view::npos) break;
    from = end + 1;
  }
  return std::nullopt;
}

std::string_view file_stem(std::string_view file_name) {
  const std::size_t dot = file_name.rfind('.');
  // "a.tar.gz" gives "a.tar", while ".env" is kept whole.
  if (dot == std::string_view::npos || dot == 0) return file_name;
  return file_name.substr(0, dot);
}

std::string note_title(const std::map<std::string, Json>& metadata, std::string_view body,
                       std::string_view file_name) {
  // A "title" that is not a string, such as a bare number, is passed over for the heading.
  if (auto it = metadata.find("title"); it != metadata.end() && it->second.is_string())
    return it->second.get<std::string>();
  if (auto heading = first_heading_title(body)) return std::move(*heading);
  const std::string_view stem = file_stem(file_name);
  if (!stem.empty() && is_valid_utf8(stem)) return std::string(stem);
  return "Untitled";
}

}  // namespace kestry::importer
