// Where the web view keeps its data and caches, and where a downloaded release waits for its
// installer: below the application data folder.
#pragma once

#include <filesystem>

namespace kestry::shell {

std::filesystem::path web_view_data_folder();   // <app data>/webview/data
std::filesystem::path web_view_cache_folder();  // <app data>/webview/cache
std::filesystem::path update_cache_folder();     // <app data>/cache/updates

}  // namespace kestry::shell
