// Making a workspace folder the active one: the only place where the previous workspace is
// left (its watcher stopped, its database released) before the new one is opened.
//
// Thread-safety: main thread (a command body).
#pragma once

#include <optional>
#include <string>

#include "common/result.h"
#include "platform/shell.h"

namespace kestry::workspace {

// Takes the first present of the two paths ("Workspace path must be provided" when neither
// is), without trailing "/" and "\", refuses locations that may not be workspaces, and a folder
// that is not initialised with "Cannot activate workspace: workspace is not initialized"
// (nothing changes then). Otherwise: the old watcher stops and the old database is released; a
// missing manifest is created (created_at, version); the database is opened once (its error
// ends the activation, with no workspace active in the process and the configuration
// unchanged); the configuration takes the folder, its mirroring mode and its favourites
// (looked up by the folder, else by its normalised path key); the watcher starts.
// `shell` receives the watcher's events.
Status activate_workspace(platform::Shell& shell, const std::optional<std::string>& workspace_path,
                          const std::optional<std::string>& vault_path);

}  // namespace kestry::workspace
