#include "format/page_tag_names.h"

#include <algorithm>

#include "common/regex.h"
#include "common/unicode.h"

namespace kestry::format {

std::vector<std::string> find_page_tag_names(std::string_view content) {
  // "\s" is Unicode white space (Z, plus the horizontal and vertical spaces such as U+0085).
  static const Regex kTag(R"((?:^|[\s(\[{])#([a-zA-Z\x{C0}-\x{24F}_][a-zA-Z0-9_\-\/]*))");
  std::vector<std::string> names;
  kTag.for_each_match(content, [&](const RegexMatch& match) {
    std::string name = to_lower_full(match.group(1));
    if (std::find(names.begin(), names.end(), name) == names.end())
      names.push_back(std::move(name));
  });
  return names;
}

std::string tag_id_for_name(std::string_view name) {
  std::string id = "tag_";
  id.append(name);
  std::replace(id.begin() + 4, id.end(), '/', '_');
  return id;
}

}  // namespace kestry::format
