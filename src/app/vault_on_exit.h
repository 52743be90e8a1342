// What the vault's in-memory database gets when the program ends or its window goes away: the
// encrypted image is written, and with lock-on-launch set up the database is closed as well
// (and at the end of the process the keys are zeroed), so that the next start asks for the
// password again.
//
// Thread-safety: callable from any thread; the database layer serialises the writes.
#pragma once

#include <optional>

#include "app/shutdown.h"
#include "auth/auth_state.h"
#include "auth/vault_metadata.h"

namespace kestry::app {

// A password envelope, or an enabled biometric or passkey envelope, with `lockOnLaunch` set.
bool lock_on_launch_active(const std::optional<auth::WorkspaceMetadata>& metadata);

class VaultOnExit final : public VaultPersistence {
 public:
  explicit VaultOnExit(auth::AuthState& auth) : auth_(auth) {}
  void at_shutdown() override;
  void at_window_destroyed() override;

 private:
  auth::AuthState& auth_;
};

}  // namespace kestry::app
