// Local stand-in for the configuration store, kept only until it lands on main; the merge
// replaces this file with the real one. In memory only.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>

#include "app/app_config.h"
#include "common/result.h"

namespace kestry::app {

inline std::filesystem::path app_data_dir() {
  for (const char* name : {"LOCALAPPDATA", "APPDATA", "USERPROFILE"}) {
    if (const char* v = std::getenv(name); v != nullptr && *v != '\0')
      return std::filesystem::path(v) / "kestry";
  }
  return std::filesystem::path("kestry");
}

namespace standin {
inline std::mutex& config_mutex() {
  static std::mutex m;
  return m;
}
inline std::shared_ptr<const AppConfig>& config_cell() {
  static std::shared_ptr<const AppConfig> cell = std::make_shared<AppConfig>();
  return cell;
}
}  // namespace standin

inline std::shared_ptr<const AppConfig> app_config_snapshot() {
  std::lock_guard lock(standin::config_mutex());
  return standin::config_cell();
}

inline Status save_app_config(const AppConfig& config) {
  std::lock_guard lock(standin::config_mutex());
  standin::config_cell() = std::make_shared<AppConfig>(config);
  return {};
}

inline Status update_app_config(const std::function<void(AppConfig&)>& change) {
  std::lock_guard lock(standin::config_mutex());
  auto next = std::make_shared<AppConfig>(*standin::config_cell());
  change(*next);
  standin::config_cell() = next;
  return {};
}

}  // namespace kestry::app
