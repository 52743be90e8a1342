/*
 * Gathers the vault's status from three sources: the workspace's stored record, the database
 * layer's answer on whether a vault is set up, and the lock, lock-out and step state in
 * `AuthState`. `build_security_status` does the gathering. Locking calls it last, after closing
 * the database and wiping the keys, and the status check calls it first and then logs the result.
 */
#include "auth/security_status.h"

#include "auth/vault_metadata.h"
#include "db/vault_persist.h"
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

SecurityStatus build_security_status(AuthState& auth, const std::optional<std::string>& workspace,
                                     bool biometrics_available) {
  // Without a record the struct's defaults stand for the fields set in the block below.
  // `passkey_available` is not assigned here at all and keeps its default of true.
  SecurityStatus status;
  if (auto metadata = load_vault_metadata(workspace)) {
    status.auth_mode = metadata->auth_mode;
    status.selected_auth_types = metadata->selected_auth_types;
    status.has_password = metadata->password_envelope.has_value();
    // An envelope that is present but disabled counts as not having the method. The password
    // envelope has no such test: its presence is enough.
    status.has_biometrics = metadata->biometric_envelope && metadata->biometric_envelope->enabled;
    status.has_passkey = metadata->passkey_envelope && metadata->passkey_envelope->enabled;
    status.lock_on_launch = metadata->lock_on_launch;
    status.auto_lock_minutes = metadata->auto_lock_minutes;
  }
  // Whether the workspace is under a vault is the database layer's question too; both ask the
  // one installed answer (auth/vault_seams.h), which applies the record's rule.
  status.is_setup = db::is_vault_set_up(workspace);
  status.biometrics_available = biometrics_available;
  // A workspace without a vault is reported as unlocked, even though its session holds no key.
  status.is_locked = status.is_setup && auth.is_session_locked();
  // One reading supplies both fields, so the count and the remaining seconds belong to the same
  // moment.
  const LockoutStatus lockout = auth.lockout_status();
  status.failed_attempts = lockout.failed_attempts;
  status.remaining_lockout_seconds = lockout.remaining_seconds;
  status.is_step1_ready = auth.is_step1_ready();
  return status;
}

SecurityStatus lock_vault_now(AuthState& auth, const std::optional<std::string>& workspace,
                              bool biometrics_available, std::ostream& log) {
  log << "[Kestry Security | Lock] Locking workspace and wiping active MEK from memory..."
      << std::endl;
  // Closing the in-memory database is the database layer's: persist what it holds, then let go.
  db::close_vault_holder();
  // Comes after the close, so that the database is persisted while the master key is still held.
  auth.wipe_master_keys();
  log << "[Kestry Security | Lock] Workspace locked." << std::endl;
  // Built after the wipe, so the answer already shows the locked state.
  return build_security_status(auth, workspace, biometrics_available);
}

SecurityStatus check_security_status(AuthState& auth, const std::optional<std::string>& workspace,
                                     bool biometrics_available, std::ostream& log) {
  SecurityStatus s = build_security_status(auth, workspace, biometrics_available);
  // The log line shows the methods as a quoted list: password and passkey give ["password",
  // "passkey"], and no methods give [].
  std::string types = "[";
  for (std::size_t i = 0; i < s.selected_auth_types.size(); ++i) {
    if (i > 0) types += ", ";
    types += "\"" + s.selected_auth_types[i] + "\"";
  }
  types += "]";
  // A stream prints a bool as 1 or 0 by default; this spells it out.
  const auto flag = [](bool b) { return b ? "true" : "false"; };
  log << "[Kestry Security | Status] isSetup=" << flag(s.is_setup)
      << ", isLocked=" << flag(s.is_locked) << ", authMode='" << s.auth_mode
      << "', authTypes=" << types << ", hasBio=" << flag(s.has_biometrics)
      << ", bioAvail=" << flag(s.biometrics_available) << ", failedAttempts=" << s.failed_attempts
      << ", remainingLockout=" << s.remaining_lockout_seconds << std::endl;
  return s;
}

}  // namespace kestry::auth
