// The application's own commands: version, onboarding mode, settings, modules, the start-up
// and window commands, efficiency mode, the cache and the user profile.
#include "app/commands/registration.h"

#include "app/app_cache.h"
#include "app/app_handle.h"
#include "app/bootstrap_state.h"
#include "app/efficiency_mode.h"
#include "app/main_window.h"
#include "app/markdown_indexing_start.h"
#include "app/modules.h"
#include "app/settings.h"
#include "app/shutdown.h"
#include "app/startup.h"
#include "app/startup_metrics.h"
#include "app/system_theme.h"
#include "app/user_profile.h"
#include "config/app_config.h"
#include "kestry_version.h"
#include "workspace/activation.h"

namespace kestry::app {

namespace {
// `arg::record` takes a plain function pointer, and the profile's reader is an object with a
// `read` method, so this function bridges the two.
Result<UserProfile> read_user_profile(const Json& value) {
  return UserProfile::json_reader().read(value);
}
}  // namespace

// The result texts such as "AppConfig" are only stored in the command's description; nothing
// compares them with what a body answers, so both must be changed together. Names must be unique
// across all registration functions, since a duplicate aborts the program.
void register_app_commands(CommandTable& t) {
  using namespace arg;

  t.sync("clear_app_cache", arguments(), "unsigned 64-bit integer",
         [](AppHandle& app) { return clear_app_cache(app.platform.web_view); });
  t.sync("close_app", arguments(), "null",
         [](AppHandle& app) { return close_app(app.shell.shutdown); });
  t.async("close_splashscreen", arguments(), "null",
          [](AppHandle& app) -> asio::awaitable<Result<Json>> {
            // The splash screen is closed before indexing starts. Indexing starts whatever
            // `answer` holds, and the caller gets the outcome of the closing alone.
            auto answer = close_splashscreen(app.platform.shell, app.platform.console);
            start_markdown_indexing(app);
            co_return answer;
          });
  t.sync("get_app_version", arguments(), "text",
         [](AppHandle&) -> Result<Json> { return Json(kVersion); });
  t.sync("get_bootstrap_state", arguments(), "BootstrapState",
         [](AppHandle& app) -> Result<Json> { return get_bootstrap_state(app); });
  t.sync("get_efficiency_mode", arguments(), "boolean",
         [](AppHandle& app) { return get_efficiency_mode(app.shell.efficiency); });
  t.sync("get_installed_modules", arguments(), "list of texts",
         [](AppHandle&) -> Result<Json> { return installed_modules(); });
  // A fixed answer that depends on no state.
  t.sync("get_onboarding_mode", arguments(), "text",
         [](AppHandle&) -> Result<Json> { return Json("standalone"); });
  t.sync("get_settings", arguments(), "AppConfig",
         [](AppHandle&) -> Result<Json> { return get_settings(); });
  t.sync("get_startup_metrics", arguments(), "StartupMetrics or null",
         [](AppHandle&) -> Result<Json> {
           // Metrics may be absent; the page then gets null, not an error.
           auto metrics = startup_metrics();
           return metrics ? to_json(*metrics) : Json(nullptr);
         });
  t.sync("get_system_theme", arguments(), "text",
         [](AppHandle& app) { return get_system_theme(app.platform.theme); });
  t.sync("get_user_profile", arguments(), "UserProfile or null",
         [](AppHandle&) { return get_user_profile_command(); });
  // Both paths are optional and an absent one is passed on as absent. On success the activation's
  // own value is dropped and the answer is null; a failure is returned unchanged.
  t.sync("initialize_vault", arguments(optional_text("workspacePath"), optional_text("vaultPath")),
         "null",
         [](AppHandle& app, std::optional<std::string> workspace_path,
            std::optional<std::string> vault_path) -> Result<Json> {
           auto activated =
               workspace::activate_workspace(app.platform.shell, workspace_path, vault_path);
           if (!activated) return activated.error();
           return Json(nullptr);
         });
  t.sync("install_module", arguments(text("moduleId")), "JSON value",
         [](AppHandle&, std::string id) { return install_module(id); });
  // The reader runs during decoding, so settings it rejects never reach `save_settings`; the
  // caller gets its message behind "invalid args `settings` for command `save_settings`: ".
  t.sync("save_settings",
         arguments(record("settings", "AppConfig", &config::app_config_from_value)), "AppConfig",
         [](AppHandle& app, config::AppConfig request) { return save_settings(app, request); });
  // The `_command` suffix is part of the registered name, and lookup is by exact name, so the
  // front end has to send it too.
  t.sync("save_user_profile_command",
         arguments(record("profile", "UserProfile", &read_user_profile)), "null",
         [](AppHandle&, UserProfile profile) { return save_user_profile_command(profile); });
  // `enabled` is required: a missing key or null is an error, not a request to switch the mode
  // off. It works on the same state that `get_efficiency_mode` reads.
  t.sync("set_efficiency_mode", arguments(boolean("enabled")), "null",
         [](AppHandle& app, bool enabled) {
           return set_efficiency_mode(app.shell.efficiency, enabled);
         });
  t.sync("set_window_title", arguments(text("title")), "null",
         [](AppHandle& app, std::string title) {
           return set_window_title(app.platform.shell, title);
         });
  // Like `install_module`, this passes on only the id and leaves the handle unused.
  t.sync("uninstall_module", arguments(text("moduleId")), "JSON value",
         [](AppHandle&, std::string id) { return uninstall_module(id); });
}

}  // namespace kestry::app
