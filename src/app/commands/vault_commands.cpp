// The vault: set-up, unlocking, locking, biometrics, passkeys and the security settings. Most
// of them derive keys or rewrite stored data, so they run as tasks.
#include "app/commands/registration.h"

#include "app/app_handle.h"
#include "auth/security_status.h"
#include "auth/user_presence.h"
#include "config/config_store.h"

namespace kestry::app {
namespace {

std::optional<std::string> configured_workspace() {
  return config::app_config_snapshot()->workspace_path;
}

Result<Json> check_status(AppHandle& app) {
  return auth::to_json(auth::check_security_status(app.state.auth, configured_workspace(),
                                                   app.platform.biometrics.available(),
                                                   app.platform.console));
}

Result<Json> lock_now(AppHandle& app) {
  return auth::to_json(auth::lock_vault_now(app.state.auth, configured_workspace(),
                                            app.platform.biometrics.available(),
                                            app.platform.console));
}

}  // namespace

void register_vault_commands(CommandTable& t) {
  using namespace arg;
  constexpr auto sync = RunMode::sync;
  constexpr auto async = RunMode::async;
  const auto status = "SecurityStatus";

  t.unbuilt(async, "change_master_password", arguments(text("oldPass"), text("newPass")),
            status);
  t.sync("check_vault_status", arguments(), status, check_status);
  t.sync("check_workspace_status", arguments(), status, check_status);
  t.unbuilt(async, "disable_biometrics", arguments(), status);
  t.unbuilt(async, "disable_passkey", arguments(), status);
  t.unbuilt(async, "disable_vault_security", arguments(), status);
  t.unbuilt(async, "disable_workspace_security", arguments(), status);
  t.unbuilt(async, "enable_biometrics", arguments(), status);
  t.sync("is_biometrics_available", arguments(), "boolean",
         [](AppHandle& app) -> Result<Json> { return app.platform.biometrics.available(); });
  t.sync("is_passkey_available", arguments(), "boolean",
         [](AppHandle&) -> Result<Json> { return true; });
  t.sync("lock_vault", arguments(), status, lock_now);
  t.sync("lock_workspace", arguments(), status, lock_now);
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
  t.async("verify_biometric_prompt", arguments(optional_text("reason")), "boolean",
          [](AppHandle& app, std::optional<std::string> reason) -> asio::awaitable<Result<Json>> {
            const std::string prompt = reason.value_or(auth::kDefaultPresencePrompt);
            app.platform.console << "[Kestry Security | Command] verify_biometric_prompt "
                                    "received with message: \""
                                 << prompt << "\"" << std::endl;
            // By reference only: the prompt lives in this frame across the wait, and a closure
            // with nothing to destroy keeps clear of GCC 12's double destruction of temporaries
            // in a co_await.
            auto verified = co_await app.runtime.blocking([&app, &prompt] {
              return auth::test_biometric_prompt(app.platform.biometrics, prompt,
                                                 app.platform.console);
            });
            if (!verified) co_return verified.error();
            co_return Json(*verified);
          });
  t.unbuilt(async, "verify_password_step", arguments(text("password")),
            "StepVerificationResult");
}

}  // namespace kestry::app
