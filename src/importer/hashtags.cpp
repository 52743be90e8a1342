/*
 * Collects the tags a regular expression finds in the body and merges them into the "tags" array,
 * which is written back only when at least one was found.
 */
#include "importer/hashtags.h"

#include <algorithm>
#include <vector>

#include "common/regex.h"

namespace kestry::importer {

void extract_hashtags(std::string_view body, std::map<std::string, Json>& metadata) {
  static const Regex kHashtag(R"((?:^|\s)#([a-zA-Z0-9_\-]+(?:/[a-zA-Z0-9_\-]+)*)#?)");
  std::vector<std::string> found;
  kHashtag.for_each_match(body, [&](const RegexMatch& m) {
    std::string tag(m.group(1));
    if (std::find(found.begin(), found.end(), tag) == found.end()) found.push_back(std::move(tag));
  });
  if (found.empty()) return;
  Json tags = Json::array();
  if (auto it = metadata.find("tags"); it != metadata.end() && it->second.is_array())
    tags = it->second;
  for (std::string& tag : found) {
    Json value(std::move(tag));
    // Whole JSON values are compared: with ["a"] held and "#a #b" in the body, only "b" is added.
    if (std::find(tags.begin(), tags.end(), value) == tags.end()) tags.push_back(std::move(value));
  }
  metadata.insert_or_assign("tags", std::move(tags));
}

}  // namespace kestry::importer
