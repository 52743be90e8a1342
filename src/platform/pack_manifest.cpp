/*
 * Reads a JSON manifest into two lists of texts and compares its digests with a second set.
 * Reading stops at the first problem: the JSON itself, then each list, then each file path, so a
 * returned manifest holds only accepted paths. The comparison works on sorted copies and leaves
 * the manifest as it was.
 */
#include "platform/pack_manifest.h"

#include <algorithm>

#include "common/json.h"

namespace kestry::platform {
namespace {

Result<std::vector<std::string>> text_list(const Json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_array()) {
    return fail(std::string("pack manifest: \"") + key + "\" must be a list of texts");
  }
  std::vector<std::string> out;
  for (const auto& item : *it) {
    if (!item.is_string()) {
      return fail(std::string("pack manifest: \"") + key + "\" must be a list of texts");
    }
    out.push_back(item.get<std::string>());
  }
  return out;
}

bool safe_relative_path(std::string_view path) {
  if (path.empty() || path.front() == '/') return false;
  size_t start = 0;
  // The `<=` lets the loop see the empty segment after a final slash: for "a/" the second round
  // starts at 2, the size, and refuses it.
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    std::string_view segment =
        path.substr(start, end == std::string_view::npos ? path.npos : end - start);
    // A backslash is refused because some systems read it as a separator, which could hide a ".."
    // from the split on "/".
    if (segment.empty() || segment == "." || segment == ".." ||
        segment.find('\\') != segment.npos) {
      return false;
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return true;
}

void sort_unique(std::vector<std::string>& values) {
  std::sort(values.begin(), values.end());
  values.erase(std::unique(values.begin(), values.end()), values.end());
}

std::string joined(const std::vector<std::string>& values) {
  std::string out;
  for (const auto& v : values) out += (out.empty() ? "" : ", ") + v;
  return out;
}

}  // namespace

Result<PackManifest> read_pack_manifest(std::string_view text) {
  auto parsed = parse_json(text);
  if (!parsed) return fail("pack manifest: " + parsed.message());
  if (!parsed->is_object()) return fail("pack manifest: not a JSON object");
  auto files = text_list(*parsed, "files");
  if (!files) return files.error();
  auto hashes = text_list(*parsed, "inlineScriptHashes");
  if (!hashes) return hashes.error();
  for (const auto& file : *files) {
    if (!safe_relative_path(file)) return fail("pack manifest: refused file path \"" + file + "\"");
  }
  return PackManifest{std::move(*files), std::move(*hashes)};
}

Status check_script_hashes(const PackManifest& manifest, std::vector<std::string> computed) {
  std::vector<std::string> listed = manifest.inline_script_hashes;
  // Both lists must be sorted for `set_difference` below. With {b, a, a} listed and {a, c}
  // computed, the error names c as only in the documents and b as only in the manifest.
  sort_unique(listed);
  sort_unique(computed);
  if (listed == computed) return {};
  std::vector<std::string> not_listed, not_found;
  std::set_difference(computed.begin(), computed.end(), listed.begin(), listed.end(),
                      std::back_inserter(not_listed));
  std::set_difference(listed.begin(), listed.end(), computed.begin(), computed.end(),
                      std::back_inserter(not_found));
  return fail("pack manifest: inline script digests differ (in the documents only: " +
              joined(not_listed) + "; in the manifest only: " + joined(not_found) + ")");
}

}  // namespace kestry::platform
