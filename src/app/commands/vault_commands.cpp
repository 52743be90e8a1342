// The vault: set-up, unlocking, locking, biometrics, passkeys and the security settings. Most
// of them derive keys or rewrite stored data, so they run as tasks.
#include "app/commands/registration.h"

namespace kestry::app {

void register_vault_commands(CommandTable& t) {
  using namespace arg;
  constexpr auto sync = RunMode::sync;
  constexpr auto async = RunMode::async;
  const auto status = "SecurityStatus";

  t.unbuilt(async, "change_master_password", arguments(text("oldPass"), text("newPass")),
            status);
  t.unbuilt(sync, "check_vault_status", arguments(), status);
  t.unbuilt(sync, "check_workspace_status", arguments(), status);
  t.unbuilt(async, "disable_biometrics", arguments(), status);
  t.unbuilt(async, "disable_passkey", arguments(), status);
  t.unbuilt(async, "disable_vault_security", arguments(), status);
  t.unbuilt(async, "disable_workspace_security", arguments(), status);
  t.unbuilt(async, "enable_biometrics", arguments(), status);
  t.unbuilt(sync, "is_biometrics_available", arguments(), "boolean");
  t.unbuilt(sync, "is_passkey_available", arguments(), "boolean");
  t.unbuilt(sync, "lock_vault", arguments(), status);
  t.unbuilt(sync, "lock_workspace", arguments(), status);
  t.unbuilt(async, "register_passkey", arguments(), status);
  t.unbuilt(sync, "security_debug_log",
            arguments(text("message"), optional_json_value("data")), "null");
  t.unbuilt(async, "setup_vault",
            arguments(text("masterPassword"), boolean("enableBiometrics")), status);
  t.unbuilt(async, "setup_vault_advanced", arguments(record("payload", "SetupVaultPayload")),
            status);
  t.unbuilt(async, "setup_workspace",
            arguments(text("masterPassword"), boolean("enableBiometrics")), status);
  t.unbuilt(async, "setup_workspace_advanced",
            arguments(record("payload", "SetupVaultPayload")), status);
  t.unbuilt(async, "unlock_with_biometrics", arguments(optional_text("stepToken")), status);
  t.unbuilt(async, "unlock_with_passkey", arguments(optional_text("stepToken")), status);
  t.unbuilt(async, "unlock_with_password", arguments(text("password")), status);
  t.unbuilt(async, "update_vault_security_settings",
            arguments(record("payload", "UpdateSecuritySettingsPayload")), status);
  t.unbuilt(async, "update_workspace_security_settings",
            arguments(record("payload", "UpdateSecuritySettingsPayload")), status);
  t.unbuilt(async, "verify_biometric_prompt", arguments(optional_text("reason")), "boolean");
  t.unbuilt(async, "verify_password_step", arguments(text("password")),
            "StepVerificationResult");
}

}  // namespace kestry::app
