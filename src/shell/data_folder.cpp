/*
 * Joins fixed names onto the application data folder anew on each call, so no path is cached here.
 */
#include "shell/data_folder.h"

#include "config/app_data_dir.h"

namespace kestry::shell {

std::filesystem::path web_view_data_folder() { return config::app_data_dir() / "webview" / "data"; }

std::filesystem::path web_view_cache_folder() {
  return config::app_data_dir() / "webview" / "cache";
}

std::filesystem::path update_cache_folder() { return config::app_data_dir() / "cache" / "updates"; }

}  // namespace kestry::shell
