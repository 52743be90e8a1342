/*
 * Takes the workspace path from the configuration snapshot anew on each call and keeps no copy
 * here; the two stricter functions start from that path and add the folder test or turn a missing
 * path into an error.
 */
#include "planner/planner_workspace.h"

#include "config/config_store.h"
#include "db/workspace_db.h"
#include "db/workspace_location.h"

namespace kestry::planner {

Result<std::string> writer_workspace(bool initialised) {
  auto root = configured_workspace();
  if (!root) return fail(kNoWorkspaceMessage);
  if (initialised && !db::is_initialized_workspace_dir(*root))
    return fail(db::kMissingWorkspaceMessage);
  return std::move(*root);
}

std::optional<std::string> configured_workspace() {
  return config::app_config_snapshot()->workspace_path;
}

std::optional<std::string> initialised_workspace() {
  auto root = configured_workspace();
  if (!root || !db::is_initialized_workspace_dir(*root)) return std::nullopt;
  return root;
}

}  // namespace kestry::planner
