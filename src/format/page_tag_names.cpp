#include "format/page_tag_names.h"

#include <algorithm>
#include <unordered_set>

#include "common/regex.h"
#include "common/unicode.h"

namespace kestry::format {

std::vector<std::string> find_page_tag_names(std::string_view content) {
  // "\s" is Unicode white space (Z, plus the horizontal and vertical spaces such as U+0085).
  static const Regex kTag(R"((?:^|[\s(\[{])#([a-zA-Z\x{C0}-\x{24F}_][a-zA-Z0-9_\-\/]*))");
  // The set answers "seen before?" so that a page of many distinct tags costs linear time.
  std::vector<std::string> names;
  std::unordered_set<std::string> seen;
  kTag.for_each_match(content, [&](const RegexMatch& match) {
    std::string name = to_lower_full(match.group(1));
    if (seen.insert(name).second) names.push_back(std::move(name));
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
