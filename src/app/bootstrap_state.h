// The front end's first query: the vault's status, the configuration, the page tree, the user
// profile and whether a usable workspace is configured, in one reply.
//
// A configured folder that is no longer an initialised workspace is noticed here: the
// database is released and "workspace-invalidated" is emitted; the configuration keeps the
// path. While the vault is set up and locked no tree is built.
//
// Thread-safety: main thread (a command body).
#pragma once

#include "common/json.h"

namespace kestry::app {

struct AppHandle;

// {"authStatus", "settings", "tree", "userProfile", "isWorkspaceInitialized"}. Never fails:
// whatever cannot be produced falls back to its empty value.
Json get_bootstrap_state(AppHandle& app);

}  // namespace kestry::app
