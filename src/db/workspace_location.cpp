#include "db/workspace_location.h"

#include <system_error>

#include "config/config_store.h"

namespace kestry::db {
namespace fs = std::filesystem;

fs::path resolve_workspace_root(const fs::path& path) {
  std::string text = path.string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  const fs::path trimmed(text);
  if (trimmed.filename() == kKestryDirName) return trimmed.parent_path();
  return path;
}

bool is_initialized_workspace_dir(const std::string& folder) {
  const fs::path root = resolve_workspace_root(folder);
  std::error_code ec;
  if (!fs::is_directory(root, ec) || ec) return false;
  const bool has_kestry = fs::is_directory(root / kKestryDirName, ec);
  return has_kestry && !ec;
}

std::optional<std::string> resolve_workspace(const std::optional<std::string>& workspace) {
  if (workspace && !workspace->empty()) return workspace;
  auto config = config::app_config_snapshot();
  if (config && config->workspace_path && !config->workspace_path->empty())
    return config->workspace_path;
  return std::nullopt;
}

fs::path app_db_path() { return config::app_data_dir() / kDbFileName; }

fs::path workspace_db_path(const std::optional<std::string>& workspace) {
  if (auto resolved = resolve_workspace(workspace)) {
    // A `.kestry` folder given in place of its workspace names the same database; without
    // this the test of `is_initialized_workspace_dir` would pass and the open would land in
    // the application-level file.
    const fs::path kestry = resolve_workspace_root(*resolved) / kKestryDirName;
    std::error_code ec;
    if (fs::exists(kestry, ec) && !ec) return kestry / kDbFileName;
  }
  return app_db_path();
}

}  // namespace kestry::db
