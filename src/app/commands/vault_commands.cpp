// The vault: set-up, unlocking, locking, biometrics, passkeys and the security settings. Most
// of them derive keys or rewrite stored data, so they run as tasks, whole on the blocking pool
// and under the vault-admin lock, with the workspace path read once when they start.
#include "app/commands/registration.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "app/app_handle.h"
#include "auth/biometric_method.h"
#include "auth/passkey_method.h"
#include "auth/password_unlock.h"
#include "auth/security_debug_log.h"
#include "auth/security_status.h"
#include "auth/setup_vault.h"
#include "auth/user_presence.h"
#include "auth/vault_context.h"
#include "auth/vault_disable.h"
#include "config/config_store.h"

namespace kestry::app {
namespace {

// Registers the vault commands and holds the helpers they share. A typical command moves its
// arguments into a coroutine, which awaits vault_task; that takes the admin lock on a pool thread,
// builds a VaultContext, runs the given work and turns its answer into JSON. Status checks,
// locking, availability queries and the debug log answer synchronously instead, and the biometric
// prompt uses the pool without the lock. Closures refer to values in the waiting coroutine's
// frame, so those values must live until the await ends.
std::optional<std::string> configured_workspace() {
  return config::app_config_snapshot()->workspace_path;
}

// Gathers the three things the status depends on, namely the authentication state, the configured
// workspace and whether biometrics are available now, at the moment of the call. No vault-admin
// lock is taken here, so the command doesn't queue behind a long vault task at this level.
Result<Json> check_status(AppHandle& app) {
  return auth::to_json(auth::check_security_status(app.state.auth, configured_workspace(),
                                                   app.platform.biometrics.available(),
                                                   app.platform.console));
}

// Takes the same inputs as check_status and answers with the status that locking leaves, so the
// caller needs no second query. It runs directly rather than through vault_task.
Result<Json> lock_now(AppHandle& app) {
  return auth::to_json(auth::lock_vault_now(app.state.auth, configured_workspace(),
                                            app.platform.biometrics.available(),
                                            app.platform.console));
}

// `work(vault)` on the blocking pool under the vault-admin lock; its `SecurityStatus` or
// `StepVerificationResult` as JSON.
template <class Work>
asio::awaitable<Result<Json>> vault_task(AppHandle& app, Work work) {
  // By reference only: `work` lives in this frame across the wait (see verify_biometric_prompt).
  co_return co_await app.runtime.blocking([&app, &work]() -> Result<Json> {
    // Taken inside the pool closure, so any wait for another vault task blocks a pool thread and
    // not the main loop. It is held until the closure returns, which covers both the work and the
    // conversion of its answer.
    auto admin = auth::vault_admin_lock();
    // Built after the lock is held, so the workspace path is read once earlier vault tasks have
    // finished, and every step of this work sees that same path.
    auth::VaultContext vault{app.state.auth, app.platform.biometrics, app.platform.credentials,
                             app.platform.console, configured_workspace()};
    auto answer = work(vault);
    // An error from the work is passed on as it is; the answer may only be dereferenced after this
    // check.
    if (!answer) return answer.error();
    return auth::to_json(*answer);
  });
}

// Gives the reader a fixed signature from Json to a Result of R, so that its address, with R
// filled in, can be handed to an argument record.
template <class R>
Result<R> read_record(const Json& value) {
  return json::read_value<R>(value);
}

// Formats a moment as local date and time with milliseconds. Both parts come from the same time
// point, so the fraction belongs to the second it is attached to.
std::string local_time_text(std::chrono::system_clock::time_point now) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  // Writes into the caller's own struct, unlike localtime, whose shared buffer another thread
  // could overwrite.
  localtime_r(&seconds, &local);
  // The format yields 19 characters for a four-digit year, so 32 leaves room for them and the
  // terminator.
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
  // Keeps only the part below a second: 1500042 ms since the epoch leaves 42, which is written
  // below as ".042". Without the zero padding it would read as ".42", ten times as much.
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()) % 1000;
  char millis[8];
  std::snprintf(millis, sizeof millis, ".%03d", static_cast<int>(ms.count()));
  return std::string(text) + millis;
}

}  // namespace

void register_vault_commands(CommandTable& t) {
  using namespace arg;
  const auto status = "SecurityStatus";
  using Vault = auth::VaultContext;

  // The lambda captures nothing, so the coroutine doesn't depend on the closure staying alive;
  // everything it needs is in its parameters and locals.
  const auto change_password = [](AppHandle& app, std::string old_pass,
                                  std::string new_pass) -> asio::awaitable<Result<Json>> {
    // Both passwords are moved into SecretString locals before the wait. They live in this
    // coroutine's frame, which stays suspended until vault_task is done, so the closure below may
    // hold them by reference.
    const SecretString old_secret(std::move(old_pass));
    const SecretString new_secret(std::move(new_pass));
    co_return co_await vault_task(
        app, [&](Vault& v) { return auth::change_master_password(v, old_secret, new_secret); });
  };
  t.async("change_master_password", arguments(text("oldPass"), text("newPass")), status,
          change_password);
  // Both names share one handler, so the vault and workspace spellings can't give different
  // answers. The same holds for the two lock commands below.
  t.sync("check_vault_status", arguments(), status, check_status);
  t.sync("check_workspace_status", arguments(), status, check_status);
  // The auth function is itself the work: vault_task calls it with the VaultContext. This lambda
  // needs no coroutine of its own because it has no argument to keep alive across the wait.
  t.async("disable_biometrics", arguments(), status,
          [](AppHandle& app) { return vault_task(app, auth::disable_biometrics); });
  t.async("disable_passkey", arguments(), status,
          [](AppHandle& app) { return vault_task(app, auth::disable_passkey); });
  // The loop registers one behaviour under two names. The loop variable is used only for the
  // registration and not captured by the handler.
  for (const char* name : {"disable_vault_security", "disable_workspace_security"}) {
    t.async(name, arguments(), status,
            [](AppHandle& app) { return vault_task(app, auth::turn_off_vault_security); });
  }
  t.async("enable_biometrics", arguments(), status,
          [](AppHandle& app) { return vault_task(app, auth::enable_biometrics); });
  t.sync("is_biometrics_available", arguments(), "boolean",
         [](AppHandle& app) -> Result<Json> { return app.platform.biometrics.available(); });
  // Answers true without asking the platform, unlike the biometrics query above, which checks on
  // each call.
  t.sync("is_passkey_available", arguments(), "boolean",
         [](AppHandle&) -> Result<Json> { return true; });
  t.sync("lock_vault", arguments(), status, lock_now);
  t.sync("lock_workspace", arguments(), status, lock_now);
  t.async("register_passkey", arguments(), status,
          [](AppHandle& app) { return vault_task(app, auth::register_passkey); });
  t.sync("security_debug_log", arguments(text("message"), optional_json_value("data")), "null",
         [](AppHandle& app, std::string message, std::optional<Json> data) -> Result<Json> {
           // The time is taken from the platform clock when the command runs and passed as ready
           // text. Missing data becomes a default Json value, so the log function gets a value
           // either way.
           auth::security_debug_log(app.platform.console, local_time_text(app.platform.clock.now()),
                                    message, data.value_or(Json()));
           return Json();
         });
  const auto simple_setup = [](AppHandle& app, std::string password,
                               bool enable_biometrics) -> asio::awaitable<Result<Json>> {
    // The payload is built inside the work, so simple_setup_payload sees the same VaultContext,
    // under the same lock, as the set-up that follows. The password is moved out here, which means
    // the work may run only once.
    co_return co_await vault_task(app, [&](Vault& v) {
      return auth::setup_vault_security(
          v, auth::simple_setup_payload(v, std::move(password), enable_biometrics));
    });
  };
  const auto advanced_setup = [](AppHandle& app,
                                 auth::SetupVaultPayload payload) -> asio::awaitable<Result<Json>> {
    // The payload is captured by reference and then moved from, which holds because the frame
    // outlives the wait and vault_task calls its work once.
    co_return co_await vault_task(
        app, [&](Vault& v) { return auth::setup_vault_security(v, std::move(payload)); });
  };
  for (const char* name : {"setup_vault", "setup_workspace"}) {
    t.async(name, arguments(text("masterPassword"), boolean("enableBiometrics")), status,
            simple_setup);
  }
  // The advanced names take one decoded record, while the simple ones take a password and a flag.
  // All four end in setup_vault_security.
  for (const char* name : {"setup_vault_advanced", "setup_workspace_advanced"}) {
    t.async(
        name,
        arguments(record("payload", "SetupVaultPayload", &read_record<auth::SetupVaultPayload>)),
        status, advanced_setup);
  }
  // A missing step token is passed on as an empty optional, leaving unlock_with_biometrics to
  // decide whether one is needed. The token stays in this frame while the closure refers to it.
  t.async("unlock_with_biometrics", arguments(optional_text("stepToken")), status,
          [](AppHandle& app, std::optional<std::string> token) -> asio::awaitable<Result<Json>> {
            co_return co_await vault_task(
                app, [&](Vault& v) { return auth::unlock_with_biometrics(v, token); });
          });
  t.async("unlock_with_passkey", arguments(optional_text("stepToken")), status,
          [](AppHandle& app, std::optional<std::string> token) -> asio::awaitable<Result<Json>> {
            co_return co_await vault_task(
                app, [&](Vault& v) { return auth::unlock_with_passkey(v, token); });
          });
  t.async("unlock_with_password", arguments(text("password")), status,
          [](AppHandle& app, std::string password) -> asio::awaitable<Result<Json>> {
            // The password must be wrapped before the await, since the closure refers to this
            // local and not to the parameter that was moved from.
            const SecretString secret(std::move(password));
            co_return co_await vault_task(
                app, [&](Vault& v) { return auth::unlock_with_password(v, secret); });
          });
  // Shared by the vault and workspace names registered below. The payload is read and not moved,
  // and the frame keeps it alive for the closure.
  const auto settings =
      [](AppHandle& app,
         auth::UpdateSecuritySettingsPayload payload) -> asio::awaitable<Result<Json>> {
    co_return co_await vault_task(
        app, [&](Vault& v) { return auth::apply_security_settings(v, payload); });
  };
  for (const char* name :
       {"update_vault_security_settings", "update_workspace_security_settings"}) {
    t.async(name,
            arguments(record("payload", "UpdateSecuritySettingsPayload",
                             &read_record<auth::UpdateSecuritySettingsPayload>)),
            status, settings);
  }
  t.async("verify_biometric_prompt", arguments(optional_text("reason")), "boolean",
          [](AppHandle& app, std::optional<std::string> reason) -> asio::awaitable<Result<Json>> {
            // A copy is made even when the default text is used, so the closure below always
            // refers to a string owned by this frame.
            const std::string prompt = reason.value_or(auth::kDefaultPresencePrompt);
            app.platform.console << "[Kestry Security | Command] verify_biometric_prompt "
                                    "received with message: \""
                                 << prompt << "\"" << std::endl;
            // By reference only: the prompt lives in this frame across the wait, and a closure
            // with nothing to destroy keeps clear of GCC 12's double destruction of temporaries
            // in a co_await.
            auto verified = co_await app.runtime.blocking([&app, &prompt] {
              // Goes to the pool because the prompt waits for the user, but not through
              // vault_task: it only needs the biometric device and the console, so it holds no
              // vault-admin lock while the user makes up their mind.
              return auth::test_biometric_prompt(app.platform.biometrics, prompt,
                                                 app.platform.console);
            });
            // A failed prompt call becomes an error answer, while a call that worked answers with
            // its boolean, so callers must tell "false" from an error.
            if (!verified) co_return verified.error();
            co_return Json(*verified);
          });
  // Answers with a StepVerificationResult instead of a SecurityStatus; vault_task handles both
  // because it picks the to_json overload from the type the work returns.
  t.async("verify_password_step", arguments(text("password")), "StepVerificationResult",
          [](AppHandle& app, std::string password) -> asio::awaitable<Result<Json>> {
            const SecretString secret(std::move(password));
            co_return co_await vault_task(
                app, [&](Vault& v) { return auth::verify_password_step(v, secret); });
          });
}

}  // namespace kestry::app
