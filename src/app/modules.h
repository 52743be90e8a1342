// Installed modules: the native side only records which modules are installed, as one folder
// per module id under "installed-modules" in the application data directory, each holding a
// small "manifest.json". No module code is carried or loaded.
//
// Thread-safety: called from the main thread; file-system races with other programs are
// answered as the file system answers them.
#pragma once

#include <filesystem>
#include <string_view>

#include "common/json.h"
#include "common/result.h"

namespace kestry::app {

// 1 to 64 bytes of ASCII letters, digits, "-" and "_": a single folder name, never a path.
Status validate_module_id(std::string_view id);

std::filesystem::path modules_dir();

// The names of the module folders, in listing order; an empty array when there are none.
Json installed_modules();
// {"success": true}, or the refusal of the id. File-system failures are not reported: the
// front end learns the real state from `installed_modules`.
Result<Json> install_module(std::string_view id);
Result<Json> uninstall_module(std::string_view id);

}  // namespace kestry::app
