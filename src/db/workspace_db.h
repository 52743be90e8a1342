// Opening the workspace database: one new connection per operation, no pool.
//
//   db::WorkspaceWriteLock lock;   // writers only, before opening
//   auto conn = db::open_workspace_db(workspace);
//   if (!conn) return fail(conn.message());
//
// `open_workspace_db` reaches one of three databases: the shared in-memory vault database
// while the vault holder serves the workspace, the workspace's `.kestry/kestry.db`, or, with no
// workspace at all, `kestry.db` in the application data directory. The first open of a file in
// the process creates or upgrades its schema, pins `.kestry` and takes in outside changes.
//
// Errors of its own (extended code equal to the result code):
//   SQLITE_CANTOPEN (14) "Workspace directory or .kestry does not exist on disk"
//   SQLITE_AUTH (23)     "Kestry vault is locked. Authentication required."
//
// Thread-safety: callable from any thread; the connection belongs to the caller's thread.
// Lock order: `workspace_write_lock`, then the lock of `schema_ensured_paths`.
#pragma once

#include <optional>
#include <string>

#include "common/result.h"
#include "db/connection.h"
#include "db/db_error.h"
#include "db/write_lock.h"

namespace kestry::db {

inline constexpr const char* kMissingWorkspaceMessage =
    "Workspace directory or .kestry does not exist on disk";
inline constexpr const char* kVaultLockedMessage =
    "Kestry vault is locked. Authentication required.";

// `workspace` absent or empty means the configured workspace.
DbResult<Connection> open_workspace_db(const std::optional<std::string>& workspace);

// The application-level `kestry.db`, opened as it is: no settings, no schema pass. Its parent
// folders are created first. The error text names the path and SQLite's error.
Result<Connection> open_app_db();

// Asks a cloud-file client to keep `.kestry` on the local disk. Linux file-syncing clients
// have no such attribute, so this does nothing here.
void pin_workspace_folder(const std::string& workspace);

}  // namespace kestry::db
