// The settings commands: the front end's view of the configuration. `save_settings` merges a
// partial record into the current one, carries the Markdown mirroring mode into the active
// workspace's manifest, saves, and after an air-gap change rescans the network isolation.
//
// Thread-safety: main thread (command bodies); the configuration store serialises saves.
#pragma once

#include <optional>
#include <string>

#include "common/json.h"
#include "common/result.h"
#include "config/app_config.h"

namespace kestry::app {

struct AppHandle;

// The current record, all 20 keys.
Json get_settings();

// Merges `request` into `config` as the settings save does, for the active workspace
// `workspace` (none: only the global fields change). Fields the request never sets
// (`workspacePath`, `clearedAt`, `deviceId`, `modelChecksums`, `initializedModels`,
// `userStyleProfile`) are left alone; maps are merged entry by entry, lists replaced whole.
void merge_settings(config::AppConfig& config, const config::AppConfig& request,
                    const std::optional<std::string>& workspace);

// The whole command: the merged record as saved, or the first error (then nothing further
// happens; a failed configuration save has already published the new record).
Result<Json> save_settings(AppHandle& app, const config::AppConfig& request);

}  // namespace kestry::app
