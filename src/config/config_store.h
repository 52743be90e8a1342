// The configuration store: the process-wide current `AppConfig` and its file
// "kestry-config.json" in the application data directory.
//
// The record is loaded once, on first use (see config_loader.h); from then on readers take an
// immutable snapshot without waiting, and writers publish a complete new record and then
// replace the file through the temporary sibling "kestry-config.tmp.<pid>". The file is never
// re-read while the process runs.
//
// Every change goes through `update_app_config`, which holds one process-wide lock from reading
// the current record to the end of the file write, so concurrent writers (settings, device id,
// model downloads, the user profile) neither lose each other's changes nor share the temporary
// file at the same time.
//
//   auto saved = update_app_config([](AppConfig& c) { c.has_completed_onboarding = true; });
//   if (!saved) return saved.error();
//
// Thread-safety: all functions may be called from any thread. `change` runs under the store's
// lock and must not call back into the store's writers.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>

#include "common/result.h"
#include "config/app_config.h"
#include "config/app_data_dir.h"

namespace kestry::config {

// `app_data_dir()` joined with "kestry-config.json".
std::filesystem::path app_config_path();

// The current record. The first call of the process loads it (callers arriving meanwhile
// wait); later calls only add a reference.
std::shared_ptr<const AppConfig> app_config_snapshot();

// Applies `change` to a copy of the current record, publishes the copy and writes it to the
// file. Returns the published record, or the write's error text; the record stays published
// even when the write fails, as every later snapshot shows.
Result<std::shared_ptr<const AppConfig>> update_app_config(
    const std::function<void(AppConfig&)>& change);

// Publishes `config` whole and writes it, under the same lock as `update_app_config`. Errors:
// "Failed to create config temp file: <cause>", "Failed to write config temp file: <cause>",
// "Failed to flush config temp file: <cause>", and "Atomic file replace failed: <cause>" when
// the final move failed (the file has then been written directly, if that was possible).
Status save_app_config(const AppConfig& config);

}  // namespace kestry::config
