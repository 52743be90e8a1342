// One idle connection kept open to the active workspace's database file.
//
// Every operation opens and closes its own connection. In WAL mode the close of the last
// connection to a file checkpoints the whole log into the database, flushes it to the disk and
// deletes the log, so without a connection that stays open every command would pay a full
// checkpoint. The keeper is that connection: it runs nothing, and only holds the log open
// between commands; the log is folded back by SQLite's own automatic checkpoints as it grows,
// and completely when the keeper is let go (`release_wal_keeper`, which `release_workspace_db`
// calls when a workspace is left or found gone, and which the shut-down should call once).
//
// Thread-safety: callable from any thread; the keeper is never used to run statements.
#pragma once

#include <string>

namespace kestry::db {

// Keeps `file` open, replacing a keeper of another file. Failures are ignored: without a keeper
// the commands work the same, only slower.
void keep_wal_open(const std::string& file);

// Closes the keeper (the last close checkpoints the log), if there is one.
void release_wal_keeper();

}  // namespace kestry::db
