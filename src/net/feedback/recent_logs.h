// The diagnostics a feedback report may carry: the redacted tail of the application's newest
// log file, and the fingerprint of its first error line.
//
// Thread-safety: reads the given folder; otherwise pure.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "config/app_data_dir.h"

namespace kestry::net {

inline constexpr const char* kNoLogsText =
    "No on-disk log files found. Application running nominal local-first.";

// The folder the desktop shell writes its logs to: "<application id>/logs" beside the data
// folder (in its parent).
std::filesystem::path application_log_dir(const std::filesystem::path& data_dir,
                                          std::string_view application_id);

// The last 150 lines of the "log" file whose name sorts last in `log_dir`, redacted; the
// fallback text, redacted, when there is none or it cannot be read as UTF-8. Only the last
// 4 MiB of the file are read, the partial first line of that tail dropped. Never fails.
std::string collect_recent_logs(const std::optional<std::filesystem::path>& log_dir,
                                const config::EnvLookup& env);

// SHA-256, in lower-case hexadecimal, of the first line whose lower-case form holds "[error]",
// "error:" or "sqlite error" (trimmed), else of "<version>:<os>:nominal".
std::string error_fingerprint(std::string_view logs, std::string_view version,
                              std::string_view os);

}  // namespace kestry::net
