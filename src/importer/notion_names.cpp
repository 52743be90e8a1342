/*
 * Removes the id from names with two patterns anchored at the end, one for names with an extension
 * and one without, and applies this to each component of a path.
 */
#include "importer/notion_names.h"

#include "common/regex.h"
#include "common/unicode.h"
#include "importer/path_parts.h"

namespace kestry::importer {

std::string strip_notion_id(std::string_view name) {
  static const Regex kWithExtension(R"((?i)(?:[ _]|%20)[0-9a-f]{32}(\.[a-zA-Z0-9]+)$)");
  static const Regex kBare(R"((?i)(?:[ _]|%20)[0-9a-f]{32}$)");
  RegexMatch match;
  if (kWithExtension.search(name, &match))
    return std::string(name.substr(0, match.position())) + std::string(match.group(1));
  if (kBare.search(name, &match)) return std::string(name.substr(0, match.position()));
  return std::string(name);
}

std::string clean_notion_path(std::string_view path) {
  std::string out;
  bool first = true;
  for (const std::string_view part : path_components(path)) {
    if (!first) out += '/';
    first = false;
    // Sanitized before the match, so the pattern and the result both deal in well-formed UTF-8.
    out += strip_notion_id(sanitize_utf8(part));
  }
  return out;
}

}  // namespace kestry::importer
