// The workspace a planner command works on, from the configuration snapshot.
//
// Thread-safety: reads the configuration and the file system.
#pragma once

#include <optional>
#include <string>

#include "common/result.h"

namespace kestry::planner {

inline constexpr const char* kNoWorkspaceMessage = "No workspace selected";

// The configured workspace, or kNoWorkspaceMessage; with `initialised`, a folder that is not an
// initialised workspace is db::kMissingWorkspaceMessage.
Result<std::string> writer_workspace(bool initialised);

// The configured workspace, whatever its folder holds; nothing when none is configured.
std::optional<std::string> configured_workspace();

// The configured workspace when it is an initialised one; nothing otherwise.
std::optional<std::string> initialised_workspace();

}  // namespace kestry::planner
