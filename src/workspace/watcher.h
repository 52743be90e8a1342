// The workspace watcher: one process-wide slot holding the watcher of the active workspace,
// which reports outside changes ("workspace-changed") and a lost folder
// ("workspace-invalidated").
//
// Not built yet: starting and stopping do nothing and succeed, so a workspace is used without
// live updates from outside.
//
// Thread-safety: callable from any thread.
#pragma once

#include <string>

#include "common/result.h"
#include "platform/shell.h"

namespace kestry::workspace {

// Stops the watcher of a previous workspace and starts one for `root` when it is an
// initialised workspace; its events go to `shell`.
Status start_workspace_watcher(platform::Shell& shell, const std::string& root);

// Stops the current watcher, if any.
void stop_workspace_watcher();

}  // namespace kestry::workspace
