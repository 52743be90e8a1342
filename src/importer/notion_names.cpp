#include "importer/notion_names.h"

#include "common/regex.h"
#include "common/unicode.h"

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
  std::size_t from = 0;
  for (;;) {
    const std::size_t slash = path.find('/', from);
    const std::string_view part =
        path.substr(from, slash == std::string_view::npos ? std::string_view::npos : slash - from);
    out += strip_notion_id(sanitize_utf8(part));
    if (slash == std::string_view::npos) break;
    out += '/';
    from = slash + 1;
  }
  return out;
}

}  // namespace kestry::importer
