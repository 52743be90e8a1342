#include "auth/security_status.h"

#include "db/master_key_cell.h"
#include "db/vault_setup.h"

namespace kestry::auth {

Json to_json(const SecurityStatus& s) {
  Json out = Json::object();
  out["isSetup"] = s.is_setup;
  out["isLocked"] = s.is_locked;
  out["authMode"] = s.auth_mode;
  out["selectedAuthTypes"] = s.selected_auth_types;
  out["hasPassword"] = s.has_password;
  out["hasBiometrics"] = s.has_biometrics;
  out["hasPasskey"] = s.has_passkey;
  out["biometricsAvailable"] = s.biometrics_available;
  out["passkeyAvailable"] = s.passkey_available;
  out["lockOnLaunch"] = s.lock_on_launch;
  out["autoLockMinutes"] = s.auto_lock_minutes;
  out["failedAttempts"] = s.failed_attempts;
  out["remainingLockoutSeconds"] = s.remaining_lockout_seconds;
  out["isStep1Ready"] = s.is_step1_ready;
  return out;
}

SecurityStatus build_security_status(AuthState&, const std::optional<std::string>& workspace,
                                     bool biometrics_available) {
  SecurityStatus status;
  status.biometrics_available = biometrics_available;
  if (workspace) {
    status.is_setup = db::is_vault_set_up(workspace);
    status.is_locked = status.is_setup && !db::get_active_master_key();
  }
  return status;
}

}  // namespace kestry::auth
