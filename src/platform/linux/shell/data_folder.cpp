/*
 * Places the web view's data and its cache in separate folders under the application's data
 * folder.
 */
#include "platform/linux/shell/data_folder.h"

#include "app/app_data_dir.h"

namespace kestry::platform::linux::shell {

std::filesystem::path web_view_data_folder() { return app::app_data_dir() / "webview" / "data"; }

std::filesystem::path web_view_cache_folder() { return app::app_data_dir() / "webview" / "cache"; }

}  // namespace kestry::platform::linux::shell
