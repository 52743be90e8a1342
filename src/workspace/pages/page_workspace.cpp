/*
 * Resolves the workspace for page commands from one configuration snapshot and a test that its
 * folder is still a workspace. The first two functions report failures, the second building on the
 * first, while the last one stays silent.
 */
#include "workspace/pages/page_workspace.h"

#include "config/config_store.h"
#include "db/workspace_db.h"
#include "db/workspace_location.h"
#include "workspace/workspace_folder.h"

namespace kestry::workspace::pages {

Result<std::optional<std::string>> configured_page_workspace(platform::Shell& shell) {
  const auto config = config::app_config_snapshot();
  if (!config->workspace_path) return std::optional<std::string>();
  // This reference points into the snapshot, so `config` must stay alive until the root is copied
  // into the result.
  const std::string& root = *config->workspace_path;
  if (!db::is_initialized_workspace_dir(root)) {
    emit_workspace_invalidated(shell, root);
    return fail(db::kMissingWorkspaceMessage);
  }
  return std::optional<std::string>(root);
}

Result<std::string> page_workspace(platform::Shell& shell) {
  auto root = configured_page_workspace(shell);
  if (!root) return root.error();
  if (!*root) return fail(kNoWorkspaceMessage);
  return std::move(**root);
}

std::optional<std::string> usable_page_workspace() {
  const auto config = config::app_config_snapshot();
  if (!config->workspace_path || !db::is_initialized_workspace_dir(*config->workspace_path))
    return std::nullopt;
  return config->workspace_path;
}

}  // namespace kestry::workspace::pages
