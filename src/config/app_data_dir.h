// The application data directory: home of the configuration file, the application-level
// database, installed modules, model files and the default export folder.
//
// The first of these that is set, non-empty and valid UTF-8, joined with "kestry":
// `LOCALAPPDATA`, `APPDATA`, `USERPROFILE` (the names the program has always honoured; tests
// point `LOCALAPPDATA` at a temporary folder), an absolute `XDG_DATA_HOME`, `HOME` +
// "/.local/share"; else "./kestry". Resolved once per process and never changed afterwards.
//
// Thread-safety: `app_data_dir` may be called from any thread; the first call resolves.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kestry::config {

// Looks up one environment variable; nullopt when it is not set.
using EnvLookup = std::function<std::optional<std::string>(std::string_view name)>;

// The rule above, applied to `env`; touches nothing on disk.
std::filesystem::path resolve_app_data_dir(const EnvLookup& env);

// The process environment, for `resolve_app_data_dir`.
std::optional<std::string> process_env(std::string_view name);

// The directory for this process: resolved from the process environment on the first call and
// created with its parents then (errors ignored: they show up at the first file operation).
std::filesystem::path app_data_dir();

}  // namespace kestry::config
