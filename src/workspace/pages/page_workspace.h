// The workspace a page command works on: the configured one, tested before anything is read
// or written.
//
// Thread-safety: reads the configuration and the file system; may emit an event.
#pragma once

#include <optional>
#include <string>

#include "common/result.h"
#include "platform/shell.h"

namespace kestry::workspace::pages {

inline constexpr const char* kNoWorkspaceMessage = "No active workspace configured";

// The configured workspace root, or nothing when none is configured. A configured folder that
// is no longer a workspace is reported with "workspace-invalidated" and answered
// db::kMissingWorkspaceMessage.
Result<std::optional<std::string>> configured_page_workspace(platform::Shell& shell);

// As `configured_page_workspace`, with none configured answered kNoWorkspaceMessage.
Result<std::string> page_workspace(platform::Shell& shell);

// The configured workspace when it is an initialised one; nothing otherwise, and nothing is
// reported.
std::optional<std::string> usable_page_workspace();

}  // namespace kestry::workspace::pages
