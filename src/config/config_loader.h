// Loading the configuration file on first use (the configuration store's initialiser).
//
// Up to 5 attempts, 30 ms after each failed one (the last included, so a missing file costs
// about 150 ms); an attempt fails when the file cannot be read whole, is blank, or is not a
// valid `AppConfig` text. The first good attempt is normalised; after 5 failures the defaults
// apply, and a file that is there but could not be used is first moved aside, to
// "<name>.unreadable-<Unix milliseconds>", so that the next save of the defaults does not
// destroy it. Nothing else is written by loading.
//
// Thread-safety: pure apart from reading the file; may be called from any thread.
#pragma once

#include <filesystem>

#include "config/app_config.h"

namespace kestry::config {

AppConfig load_app_config(const std::filesystem::path& file);

// What the loader adds to a record read from the file, in this order:
// - `enabledModels`, when present, gains "oskel" and "toval" (true) if missing;
// - an absent `workspaceFavorites` becomes a map that, when both `workspacePath` and
//   `favorites` are present, maps the workspace path to a copy of the favourites;
// - `modelDevices` gains "oskel" and "toval" ("auto") if missing, and is created with both
//   when absent.
void normalize_loaded_app_config(AppConfig& config);

}  // namespace kestry::config
