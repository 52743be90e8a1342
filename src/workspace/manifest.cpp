/*
 * Locates, reads and writes the workspace manifest, and creates it when absent. Reading keeps
 * "absent" apart from "unreadable", which the creation step depends on.
 */
#include "workspace/manifest.h"

#include <string>
#include <utility>

#include "common/atomic_file.h"

namespace kestry::workspace {
namespace fs = std::filesystem;

fs::path kestry_dir(const fs::path& workspace) { return workspace / ".kestry"; }

fs::path manifest_path(const fs::path& workspace) {
  return kestry_dir(workspace) / "workspace.json";
}

std::unique_lock<std::mutex> lock_manifest() {
  // One mutex serves all workspaces. It is not recursive, so a caller already holding the lock
  // must not call `create_manifest_if_missing`.
  static std::mutex mutex;
  return std::unique_lock<std::mutex>(mutex);
}

Result<std::optional<Json>> read_manifest(const fs::path& workspace) {
  auto read = read_file_if_present(manifest_path(workspace));
  if (!read) return fail("Workspace manifest could not be read: " + read.message());
  // Absence is a success holding an empty optional.
  if (!*read) return std::optional<Json>();
  auto value = parse_json((*read)->bytes);
  if (!value) return fail("Workspace manifest is not valid JSON: " + value.message());
  return std::optional<Json>(std::move(*value));
}

Status write_manifest(const fs::path& workspace, const Json& manifest) {
  // nlohmann::json keeps object keys in a std::map, which orders them by byte.
  const nlohmann::json sorted = nlohmann::json::parse(dump_json(manifest));
  const std::string text =
      sorted.dump(2, ' ', /*ensure_ascii=*/false, nlohmann::json::error_handler_t::replace);
  if (auto written = atomic_replace_file(manifest_path(workspace), text); !written) {
    return fail("Workspace manifest could not be written: " + written.message());
  }
  return {};
}

Status create_manifest_if_missing(const fs::path& workspace, const Json& manifest) {
  auto lock = lock_manifest();
  auto existing = read_manifest(workspace);
  // An unreadable manifest stops here and is not taken for a missing one, which would overwrite
  // it.
  if (!existing) return existing.error();
  if (*existing) return {};
  return write_manifest(workspace, manifest);
}

}  // namespace kestry::workspace
