/*
 * Names the cache folders under the base folder and clears WebKit's disk cache.
 */
#include "shell/website_data.h"

namespace kestry::shell {

std::vector<std::filesystem::path> WebKitWebViewData::cache_folders() {
  return {cache_folder_ / "WebKitCache", cache_folder_ / "JavaScriptCoreBytecodeCache"};
}

void WebKitWebViewData::clear_disk_cache() {
  // Timespan 0 takes in entries of every age; with no callback, the outcome is dropped.
  webkit_website_data_manager_clear(manager_, WEBKIT_WEBSITE_DATA_DISK_CACHE, 0, nullptr, nullptr,
                                    nullptr);
}

}  // namespace kestry::shell
