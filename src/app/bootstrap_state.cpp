/*
 * Collects the front end's starting state in one pass: the configuration is read first, the
 * vault's status is derived from it, and both decide whether the page tree is built. Problems on
 * the way leave an empty tree or a null profile in the reply instead of stopping it.
 */
#include "app/bootstrap_state.h"

#include "app/app_handle.h"
#include "app/user_profile.h"
#include "auth/security_status.h"
#include "config/config_store.h"
#include "db/workspace_location.h"
#include "workspace/page_tree.h"
#include "workspace/workspace_folder.h"

namespace kestry::app {

Json get_bootstrap_state(AppHandle& app) {
  // A copy, so the status, the tree and the reported settings all rest on the same configuration;
  // workspace refers into it.
  const config::AppConfig settings = *config::app_config_snapshot();
  const auto& workspace = settings.workspace_path;
  const auth::SecurityStatus status = auth::build_security_status(
      app.state.auth, workspace, app.platform.biometrics.available());

  Json tree = Json::array();
  bool initialized = false;
  if (workspace) {
    if (db::is_initialized_workspace_dir(*workspace)) {
      // Set before the lock test, so a locked vault or an unreadable tree still reports an
      // initialized workspace.
      initialized = true;
      if (!(status.is_setup && status.is_locked)) {
        // The state keeps its shape: an unreadable database leaves the tree empty, and says so.
        if (auto built = workspace::build_workspace_tree(*workspace)) {
          tree = std::move(*built);
        } else {
          app.platform.console << "[bootstrap] The page tree could not be read: " << built.message()
                           << std::endl;
        }
      }
    } else {
      workspace::emit_workspace_invalidated(app.platform.shell, *workspace);
    }
  }
  const auto profile = load_stored_user_profile();

  Json state = Json::object();
  state["authStatus"] = auth::to_json(status);
  state["settings"] = config::to_json(settings);
  state["tree"] = std::move(tree);
  state["userProfile"] = profile ? to_json(*profile) : Json(nullptr);
  state["isWorkspaceInitialized"] = initialized;
  return state;
}

}  // namespace kestry::app
