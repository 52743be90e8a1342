// The vault's status as the front end sees it. (The one question the workspace's readers ask of
// the vault, whether a workspace is locked, is the database layer's: db/master_key_cell.h.)
//
// Until the vault's own commands are built the status is worked out from what the database
// layer knows: whether a vault is set up (db/vault_setup.h, "no vault" until the vault answers)
// and whether a master key is held (db/master_key_cell.h). Without a vault: not set up, not
// locked, single password mode, lock on launch, 15 minutes of auto-lock.
//
// Thread-safety: callable from any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "auth/auth_state.h"
#include "common/json.h"

namespace kestry::auth {

struct SecurityStatus {
  bool is_setup = false;
  bool is_locked = false;
  std::string auth_mode = "single";
  std::vector<std::string> selected_auth_types{"password"};
  bool has_password = false;
  bool has_biometrics = false;
  bool has_passkey = false;
  bool biometrics_available = false;
  bool passkey_available = true;
  bool lock_on_launch = true;
  uint32_t auto_lock_minutes = 15;
  uint32_t failed_attempts = 0;
  uint32_t remaining_lockout_seconds = 0;
  bool is_step1_ready = false;

  bool operator==(const SecurityStatus&) const = default;
};

// The fourteen members in order: isSetup, isLocked, authMode, selectedAuthTypes, hasPassword,
// hasBiometrics, hasPasskey, biometricsAvailable, passkeyAvailable, lockOnLaunch,
// autoLockMinutes, failedAttempts, remainingLockoutSeconds, isStep1Ready.
Json to_json(const SecurityStatus& status);

SecurityStatus build_security_status(AuthState& auth, const std::optional<std::string>& workspace,
                                     bool biometrics_available);

}  // namespace kestry::auth
