// What every vault command works with: the process's `AuthState`, the platform's verifier and
// credential store, the log, and the workspace path, read once from the configuration when the
// command starts so that every step of it speaks of the same workspace.
//
// Commands that change the vault's keys or records (set-up, unlock, enrolment, password change,
// settings, disabling) hold `vault_admin_lock` for their whole run, so that none interleaves
// with another: two enrolments cannot each create a passkey seed, and a disable cannot remove
// keys a set-up is writing.
//
// Thread-safety: the members are safe from any thread as their own headers say.
#pragma once

#include <mutex>
#include <optional>
#include <ostream>
#include <string>

#include "auth/auth_state.h"
#include "auth/security_status.h"
#include "db/prepared_vault_memory.h"
#include "platform/biometrics.h"
#include "platform/credential_store.h"

namespace kestry::auth {

struct VaultContext {
  AuthState& auth;
  platform::Biometrics& biometrics;
  platform::CredentialStore& credentials;
  std::ostream& log;
  std::optional<std::string> workspace;

  SecurityStatus status() const {
    return build_security_status(auth, workspace, biometrics.available());
  }
};

[[nodiscard]] std::unique_lock<std::mutex> vault_admin_lock();

// Makes `key` active for the workspace and loads its database into memory; then the step token
// goes and failed attempts are reset. A database that does not load leaves the vault locked (the
// key is wiped again): "The workspace database could not be opened: <why>". `prepared` is the
// database's memory made ready while the key was derived.
Status open_unlocked_vault(VaultContext& vault, MasterKey key,
                           db::PreparedVaultMemory prepared = {});

}  // namespace kestry::auth
