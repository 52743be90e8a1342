#include "workspace/activation.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "app/app_handle.h"
#include "app/config_store.h"
#include "common/time.h"
#include "workspace/manifest.h"
#include "workspace/mirroring_mode.h"

namespace kestry::workspace {
namespace fs = std::filesystem;

namespace {

std::string without_trailing_separators(std::string path) {
  while (!path.empty() && (path.back() == '/' || path.back() == '\\')) path.pop_back();
  return path;
}

bool holds_kestry_dir(const std::string& folder) {
  std::error_code ec;
  return !folder.empty() && fs::is_directory(folder, ec) && fs::is_directory(kestry_dir(folder), ec);
}

// A new manifest when there is none. An existing one, readable or not, is left alone; the
// workspace stays usable without it, so a failure here does not stop the activation.
void ensure_manifest(const std::string& folder) {
  auto lock = lock_manifest();
  auto manifest = read_manifest(folder);
  if (!manifest || *manifest) return;
  Json created = Json::object();
  created["created_at"] = unix_seconds_now();
  created["version"] = 1;
  (void)write_manifest(folder, created);
}

std::vector<std::string> favorites_of(const app::AppConfig& config, const std::string& folder) {
  if (!config.workspace_favorites) return {};
  const auto& by_workspace = *config.workspace_favorites;
  if (auto it = by_workspace.find(folder); it != by_workspace.end()) return it->second;
  std::string slashed = folder;
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  if (auto it = by_workspace.find(slashed); it != by_workspace.end()) return it->second;
  return {};
}

}  // namespace

Status activate_workspace(app::AppHandle& app, const std::optional<std::string>& workspace_path,
                          const std::optional<std::string>& vault_path) {
  const auto& chosen = workspace_path ? workspace_path : vault_path;
  if (!chosen) return fail("Workspace path must be provided");
  const std::string folder = without_trailing_separators(*chosen);
  if (!holds_kestry_dir(folder)) {
    return fail("Cannot activate workspace: workspace is not initialized");
  }
  ensure_manifest(folder);

  const std::string mode = get_markdown_mirroring_mode(folder);
  auto saved = app::update_app_config([&](app::AppConfig& config) {
    config.workspace_path = folder;
    config.markdown_generation_frequency = mode;
    config.favorites = favorites_of(config, folder);
  });
  if (!saved) return saved.error();
  return {};
}

}  // namespace kestry::workspace
