// What a file-change notice means for the workspace watcher: a one-bit signal, or nothing.
//
//   true   something changed outside the data folder that may change the page tree
//   false  something relevant changed inside the data folder (another device's op-log, a
//          replaced or copied database file), the notifier failed, or the workspace is gone
//
// Tool and build folders (".git", "node_modules", ".svelte-kit", "target", "build") are
// ignored as whole components of the path below the root, so a workspace that itself lies in a
// folder named "build" is watched like any other; temporary files (".tmp" at the end) are
// ignored everywhere, and so are the database's write-ahead files in the data folder.
//
// Thread-safety: pure rules over the paths, plus the cheap file-metadata tests of the
// database's outside-change detection; callable from any thread.
#pragma once

#include <optional>
#include <string>

#include "platform/file_notifier.h"

namespace kestry::workspace {

// A path below `root` that lies in a tool or build folder, or a temporary file.
bool is_ignored_workspace_path(const std::string& root, const std::string& path);

// A folder the notifier need not watch: a tool or build folder below `root`.
bool is_unwatched_folder(const std::string& root, const std::string& path);

std::optional<bool> filter_watch_event(const std::string& root, const platform::FileNotice& notice);

}  // namespace kestry::workspace
