/*
 * Chooses, from the configured workspace's metadata, between closing the vault database and only
 * persisting it, both at shutdown and when a window is destroyed.
 */
#include "app/vault_on_exit.h"

#include "config/config_store.h"
#include "db/vault_persist.h"

namespace kestry::app {
namespace {

bool lock_on_launch_for_configured_workspace() {
  return lock_on_launch_active(
      auth::load_vault_metadata(config::app_config_snapshot()->workspace_path));
}

// Closed and persisted, or only persisted; the errors are the persister's to log.
void persist_or_close(bool close) {
  if (close) {
    db::close_vault_holder();
  } else {
    (void)db::persist_vault_now();
  }
}

}  // namespace

bool lock_on_launch_active(const std::optional<auth::WorkspaceMetadata>& metadata) {
  return metadata && auth::is_configured(*metadata) && metadata->lock_on_launch;
}

void VaultOnExit::at_shutdown() {
  // Read once, so that closing the database and wiping the keys follow the same answer even if the
  // configuration changes in between.
  const bool lock = lock_on_launch_for_configured_workspace();
  persist_or_close(lock);
  if (lock) auth_.wipe_master_keys();
  db::stop_vault_persister();
}

void VaultOnExit::at_window_destroyed() {
  persist_or_close(lock_on_launch_for_configured_workspace());
}

}  // namespace kestry::app
