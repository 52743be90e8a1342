#include "platform/linux/shell/data_folder.h"

#include <cstdlib>

namespace kestry::platform::linux::shell {
namespace {

const char* non_empty_env(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}

}  // namespace

std::filesystem::path shell_data_folder() {
  for (const char* name : {"LOCALAPPDATA", "APPDATA", "XDG_DATA_HOME"}) {
    if (const char* base = non_empty_env(name)) return std::filesystem::path(base) / "kestry";
  }
  if (const char* home = non_empty_env("HOME")) return std::filesystem::path(home) / ".local" / "share" / "kestry";
  return std::filesystem::path(".") / "kestry";
}

std::filesystem::path web_view_data_folder() { return shell_data_folder() / "webview" / "data"; }

std::filesystem::path web_view_cache_folder() { return shell_data_folder() / "webview" / "cache"; }

}  // namespace kestry::platform::linux::shell
