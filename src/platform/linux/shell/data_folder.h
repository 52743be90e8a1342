// The application data folder as the shell needs it before the configuration store is part
// of the program: "kestry" under LOCALAPPDATA, else APPDATA, else XDG_DATA_HOME, else
// ~/.local/share. The web view keeps its data and caches below it.
#pragma once

#include <filesystem>

namespace kestry::platform::linux::shell {

std::filesystem::path shell_data_folder();
std::filesystem::path web_view_data_folder();   // <data>/webview/data
std::filesystem::path web_view_cache_folder();  // <data>/webview/cache

}  // namespace kestry::platform::linux::shell
