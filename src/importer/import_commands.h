// The bodies of the four import commands: pick a source, count what it holds, import it, and
// ask a running import to stop.
//
// A platform name is lower-cased, its spaces and "-" made "_", and compared exactly (no
// trimming). The Markdown names take the Markdown reader; the other applications' names are
// known but their readers are not built yet.
//
// Thread-safety: `select_import_source` on the main thread (the dialog layer's rule); the
// others on any thread; `execute_import` blocks its thread for the whole import.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "common/json.h"
#include "common/result.h"
#include "importer/import_source.h"
#include "platform/file_dialogs.h"

namespace kestry::importer {

std::string normalize_platform(std::string_view platform);

// A fresh reader for the platform, or "Unsupported import platform: '<platform>'".
Result<std::unique_ptr<ImportSource>> create_importer(const std::string& platform);

// The chosen path, or null when the user cancelled every picker; answers through `reply`.
void select_import_source(platform::FileDialogs& dialogs, const std::string& platform,
                          std::function<void(Result<Json>)> reply);

Result<Json> inspect_import_source(const std::string& platform, const std::string& path);

// The import, start to end; `progress` hears of every step (the "import-progress" events).
// Anything thrown becomes the error text.
Result<Json> execute_import(const std::string& platform, const std::string& path,
                            const std::optional<std::string>& target_subfolder,
                            const ProgressSink& progress);

void cancel_import();

}  // namespace kestry::importer
