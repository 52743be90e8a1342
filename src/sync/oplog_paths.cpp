/*
 * Builds the op-log folder and file names by joining text, without touching the disk, and
 * recognizes such names again.
 */
#include "sync/oplog_paths.h"

namespace kestry::sync {

std::filesystem::path oplog_directory(const std::filesystem::path& workspace) {
  return workspace / ".kestry" / "oplog";
}

std::filesystem::path current_oplog_file(const std::filesystem::path& directory,
                                         std::string_view device_id) {
  return directory / (std::string(device_id) + ".oplog");
}

std::filesystem::path rotated_oplog_file(const std::filesystem::path& directory,
                                         std::string_view device_id, std::uint64_t seq) {
  return directory / (std::string(device_id) + "_" + std::to_string(seq) + ".oplog");
}

// The whole remainder after the id must match, so "dev_1" does not claim "dev_12.oplog", whose
// remainder is "2.oplog".
bool is_own_oplog_name(std::string_view name, std::string_view device_id) {
  if (!name.starts_with(device_id)) return false;
  std::string_view rest = name.substr(device_id.size());
  if (rest == ".oplog") return true;
  if (!rest.starts_with("_") || !rest.ends_with(".oplog")) return false;
  // Drops the underscore and the six characters of ".oplog": "_42.oplog" leaves "42". Both checks
  // above passed, so the length is at least 7 and cannot wrap.
  rest = rest.substr(1, rest.size() - 1 - 6);
  if (rest.empty()) return false;
  for (const char c : rest) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

bool is_oplog_name(std::string_view name) { return name.find(".oplog") != std::string_view::npos; }

}  // namespace kestry::sync
