// The four update commands in the application: the updater's settings (the overrides only in
// the headless host and the automation mode), progress events to every window, and the
// install sequence: take the pending update, persist the vault, hide the windows, hand the
// package to the installer, end with status 0. A failed install shows the windows again and
// answers the error, so the program is never left running unseen.
//
// Thread-safety: any thread; network work runs on the blocking pool.
#pragma once

#include <asio/awaitable.hpp>

#include "app/app_handle.h"
#include "common/json.h"
#include "common/result.h"

namespace kestry::app {

asio::awaitable<Result<Json>> check_for_updates(AppHandle& app);
asio::awaitable<Result<Json>> download_update(AppHandle& app);
asio::awaitable<Result<Json>> apply_update(AppHandle& app);
asio::awaitable<Result<Json>> install_update(AppHandle& app);

}  // namespace kestry::app
