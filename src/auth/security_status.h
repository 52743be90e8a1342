// The vault's status as the front end sees it, worked out from the workspace's vault metadata
// (auth/vault_metadata.h) and the process's `AuthState`. Without metadata: not set up, not
// locked, single password mode, lock on launch, 15 minutes of auto-lock.
//
// Thread-safety: callable from any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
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

// Persists and closes the in-memory vault database (a failure is ignored), wipes both key slots
// and the step token, and answers the status; failures and lock-out stay. Progress lines go to
// `log`. Never fails.
SecurityStatus lock_vault_now(AuthState& auth, const std::optional<std::string>& workspace,
                              bool biometrics_available, std::ostream& log);

// The status, with one line on `log` saying what it holds (no secret is in it).
SecurityStatus check_security_status(AuthState& auth, const std::optional<std::string>& workspace,
                                     bool biometrics_available, std::ostream& log);

}  // namespace kestry::auth
