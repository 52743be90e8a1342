/*
 * Switches the process to another workspace folder in an order that keeps a refused path from
 * disturbing the current one: the checks on the path all run before the watcher is stopped and the
 * database released. After that the folder is prepared, the database opened and the configuration
 * saved, and a failure of either of the last two ends the activation. The watcher starts last, on
 * a folder whose database has opened.
 */
#include "workspace/activation.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "common/time.h"
#include "config/config_store.h"
#include "db/vault_persist.h"
#include "db/workspace_db.h"
#include "db/workspace_location.h"
#include "workspace/manifest.h"
#include "workspace/mirroring_mode.h"
#include "workspace/watcher.h"
#include "workspace/workspace_folder.h"

namespace kestry::workspace {
namespace fs = std::filesystem;

namespace {

// A new manifest when there is none. An existing one, readable or not, is left alone; the
// workspace stays usable without it, so a failure here does not stop the activation.
void ensure_manifest(const std::string& folder) {
  Json created = Json::object();
  // A clock set before 1970 gives a negative time, which is stored as 0.
  created["created_at"] = std::max<int64_t>(unix_seconds_now(), 0);
  created["version"] = 1;
  (void)create_manifest_if_missing(folder, created);
}

// Tries the exact folder first, then compares normalised keys, so an entry saved under another
// spelling of the path is found. No match gives an empty list, which then replaces the favourites
// in the configuration.
std::vector<std::string> favorites_of(const config::AppConfig& config, const std::string& folder) {
  if (!config.workspace_favorites) return {};
  const auto& by_workspace = *config.workspace_favorites;
  if (auto it = by_workspace.find(folder); it != by_workspace.end()) return it->second;
  const std::string key = normalized_path_key(folder);
  for (const auto& [path, favorites] : by_workspace) {
    if (normalized_path_key(path) == key) return favorites;
  }
  return {};
}

}  // namespace

Status activate_workspace(platform::Shell& shell, const std::optional<std::string>& workspace_path,
                          const std::optional<std::string>& vault_path) {
  // Presence decides, not content: an empty workspace_path still wins over a filled vault_path.
  const auto& chosen = workspace_path ? workspace_path : vault_path;
  if (!chosen) return fail("Workspace path must be provided");
  auto validated = validate_workspace_dir(without_trailing_separators(*chosen));
  if (!validated) return validated.error();
  const std::string folder = *validated;
  if (auto usable = check_new_workspace_path(folder); !usable) return usable.error();
  if (!db::is_initialized_workspace_dir(folder)) {
    return fail("Cannot activate workspace: workspace is not initialized");
  }

  stop_workspace_watcher();
  db::release_workspace_db();
  std::error_code ignored;
  fs::create_directories(kestry_dir(folder), ignored);
  ensure_manifest(folder);
  if (auto conn = db::open_workspace_db(folder); !conn) return fail(conn.message());

  const std::string mode = get_markdown_mirroring_mode(folder);
  auto saved = config::update_app_config([&](config::AppConfig& config) {
    config.workspace_path = folder;
    config.markdown_generation_frequency = mode;
    config.favorites = favorites_of(config, folder);
  });
  if (!saved) return saved.error();
  (void)start_workspace_watcher(shell, folder);
  return {};
}

}  // namespace kestry::workspace
