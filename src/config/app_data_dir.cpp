/*
 * Chooses the application's folder from environment variables and creates it on first use. The
 * choice takes its lookup as a parameter, so it can run on made-up variables; `app_data_dir`
 * passes the process environment.
 */
#include "config/app_data_dir.h"

#include <cstdlib>
#include <system_error>

#include "common/unicode.h"

namespace kestry::config {
namespace {

std::optional<std::string> usable(const EnvLookup& env, std::string_view name) {
  std::optional<std::string> value = env(name);
  // An unusable value counts as unset and the search goes on: with LOCALAPPDATA empty and only
  // HOME=/home/u besides, the result is /home/u/.local/share/kestry.
  if (!value || value->empty() || !is_valid_utf8(*value)) return std::nullopt;
  return value;
}

}  // namespace

std::filesystem::path resolve_app_data_dir(const EnvLookup& env) {
  for (std::string_view name : {"LOCALAPPDATA", "APPDATA", "USERPROFILE"}) {
    if (auto base = usable(env, name)) return std::filesystem::path(*base) / "kestry";
  }
  // The XDG rule: a relative XDG_DATA_HOME is ignored.
  if (auto xdg = usable(env, "XDG_DATA_HOME"); xdg && std::filesystem::path(*xdg).is_absolute()) {
    return std::filesystem::path(*xdg) / "kestry";
  }
  if (auto home = usable(env, "HOME")) {
    return std::filesystem::path(*home) / ".local" / "share" / "kestry";
  }
  return std::filesystem::path(".") / "kestry";
}

std::optional<std::string> process_env(std::string_view name) {
  // The copy supplies the terminating null that `getenv` needs and a `string_view` may lack.
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::filesystem::path app_data_dir() {
  static const std::filesystem::path dir = [] {
    std::filesystem::path resolved = resolve_app_data_dir(process_env);
    std::error_code ignored;
    std::filesystem::create_directories(resolved, ignored);
    return resolved;
  }();
  return dir;
}

}  // namespace kestry::config
