// Making a workspace folder the active one.
//
// What is built here: the choice of the path, the refusal of a folder that is not initialised,
// the manifest created when it is missing, and the configuration (the folder, its mirroring
// mode and its favourites). The workspace owners add their steps in `activate_workspace`:
// the location check, stopping the old watcher, releasing the old database, opening the new one
// and starting its watcher.
//
// Thread-safety: main thread (a command body).
#pragma once

#include <optional>
#include <string>

#include "common/result.h"

namespace kestry::app {
struct AppHandle;
}

namespace kestry::workspace {

// Takes the first present of the two paths ("Workspace path must be provided" when neither
// is), without trailing "/" and "\"; an uninitialised folder gives "Cannot activate workspace:
// workspace is not initialized" and changes nothing.
Status activate_workspace(app::AppHandle& app, const std::optional<std::string>& workspace_path,
                          const std::optional<std::string>& vault_path);

}  // namespace kestry::workspace
