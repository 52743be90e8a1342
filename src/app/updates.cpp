/*
 * Runs the updater's network and install work as jobs on the runtime's blocking pool and turns
 * each outcome into a command answer. The download step works on the application's pending-update
 * slot and the install step takes the package from that slot, so a download has to come first; the
 * combined command does both in one job. The network flag and the updater settings are read again
 * for each check or download.
 */
#include "app/updates.h"

#include "config/config_store.h"
#include "db/vault_persist.h"
#include "net/update/update_service.h"

namespace kestry::app {
namespace {

// An unset option counts as not prohibited. The snapshot is fetched on each call, so nothing here
// holds on to an earlier answer.
bool network_prohibited() {
  return config::app_config_snapshot()->network_prohibited.value_or(false);
}

net::UpdateSettings settings_of(const AppHandle& app) {
  return net::configured_update_settings(app.platform.update_overrides, config::process_env);
}

Result<void> download_pending_update(AppHandle& app) {
  return net::download_pending_update(
      network_prohibited(), settings_of(app), app.state.pending_update,
      [&shell = app.platform.shell](const net::DownloadProgress& progress) {
        shell.emit("update-download-progress", net::to_json(progress));
      });
}

Result<void> install_pending_update(AppHandle& app) {
  auto update = app.state.pending_update.take();
  // An empty slot ends the command before the vault is written or a window is touched.
  if (!update) {
    return fail("No downloaded update is ready to install. Please download the update first.");
  }
  (void)db::persist_vault_now();  // the install goes on without it, as an exit would
  auto windows = app.platform.shell.windows();
  // The same list serves the failure path below, which shows these windows again.
  for (auto& window : windows) window->hide();
  if (auto installed = app.platform.installer.install(update->descriptor, update->package);
      !installed) {
    for (auto& window : windows) window->show();
    return fail("Failed to launch installer: " + installed.message());
  }
  app.platform.shell.exit(0);
  return {};  // exit() does not return; the compiler cannot see it through the interface
}

}  // namespace

asio::awaitable<Result<Json>> check_for_updates(AppHandle& app) {
  // Only references cross into the pool: GCC 12 mishandles a lambda that owns strings when a
  // coroutine hands it on.
  auto result = co_await app.runtime.blocking([&app]() -> Result<Json> {
    return net::check_for_updates(network_prohibited(), settings_of(app));
  });
  co_return result;
}

asio::awaitable<Result<Json>> download_update(AppHandle& app) {
  auto result = co_await app.runtime.blocking([&app]() -> Result<Json> {
    // Success has no value to report, so it is answered as JSON null; only a failure carries text.
    if (auto downloaded = download_pending_update(app); !downloaded) return downloaded.error();
    return Json(nullptr);
  });
  co_return result;
}

asio::awaitable<Result<Json>> apply_update(AppHandle& app) {
  auto result = co_await app.runtime.blocking([&app]() -> Result<Json> {
    if (auto installed = install_pending_update(app); !installed) return installed.error();
    return Json(nullptr);
  });
  co_return result;
}

asio::awaitable<Result<Json>> install_update(AppHandle& app) {
  auto result = co_await app.runtime.blocking([&app]() -> Result<Json> {
    // A failed download returns here, before the install step can hide a window or start the
    // installer.
    if (auto downloaded = download_pending_update(app); !downloaded) return downloaded.error();
    if (auto installed = install_pending_update(app); !installed) return installed.error();
    return Json(nullptr);
  });
  co_return result;
}

}  // namespace kestry::app
