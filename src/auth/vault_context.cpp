/*
 * Opens a vault whose master key is already known: the key becomes active, the database is loaded
 * with it, and only after a successful load are the step token and the failed-attempt count
 * cleared.
 */
#include "auth/vault_context.h"

#include <iostream>

#include "db/vault_load.h"

namespace kestry::auth {

// One mutex for the whole process, and not recursive: a holder that calls this again on the same
// thread deadlocks.
std::unique_lock<std::mutex> vault_admin_lock() {
  static std::mutex admin;
  return std::unique_lock<std::mutex>(admin);
}

Status open_unlocked_vault(VaultContext& vault, MasterKey key,
                           db::PreparedVaultMemory prepared) {
  // Taken before `key` is moved from just below, because the load still needs them.
  const SecretBytes bytes(key.bytes());
  // Active before the load: the outside changes it takes in may be sealed.
  vault.auth.set_active_master_key(std::move(key), vault.workspace);
  if (auto loaded = db::load_vault_into_memory(vault.workspace, bytes, std::move(prepared));
      !loaded) {
    vault.auth.wipe_master_keys();
    std::clog << "[Kestry Security | Unlock] Warning initializing in-memory vault: "
              << loaded.message() << std::endl;
    return fail("The workspace database could not be opened: " + loaded.message());
  }
  vault.auth.clear_step_token();
  vault.auth.reset_failed_attempts();
  return {};
}

}  // namespace kestry::auth
