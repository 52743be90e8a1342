// One idle connection kept open to the active workspace's database file.
//
// Every operation opens and closes its own connection. In WAL mode the close of the last
// connection to a file checkpoints the whole log into the database, flushes it to the disk and
// deletes the log, so without a connection that stays open every command would pay a full
// checkpoint (tens of milliseconds of flushing on an ordinary disk). The keeper is that
// connection: it runs nothing, and only holds the log open between commands; the log is folded
// back shortly after each commit by a worker (wal_fold.h), and when the keeper is let go
// (`release_wal_keeper`: when a workspace is left or found gone, and at shut-down).
//
// A log belongs to the database file it was written for. Should the file be replaced under its
// name (a file-syncing service or a restore from a backup puts a new file in its place), the
// keeper would still hold the old file and its log, and the next command would open the new
// file against that log. So before a command opens the file, `release_wal_keeper_if_replaced`
// compares the file under the name with the one the keeper holds and, when they differ, lets the
// keeper go and deletes the old file's log (SQLite neither folds a log into a moved file nor
// deletes it), so the new file is opened without a stale log.
//
// Whatever needs the file to itself (a change of journal mode, replacing the file on purpose)
// lets the keeper go first.
//
// Thread-safety: callable from any thread; the keeper is never used to run statements.
#pragma once

#include <optional>
#include <string>

namespace kestry::db {

// Keeps `file` open, replacing a keeper of another file. Failures are ignored: without a keeper
// the commands work the same, only slower.
void keep_wal_open(const std::string& file);

// Lets the keeper go when `file` is the name it holds but no longer the same file (replaced or
// gone). Called before a connection to `file` is opened.
void release_wal_keeper_if_replaced(const std::string& file);

// Closes the keeper (the last close checkpoints the log), if there is one.
void release_wal_keeper();

// The file the keeper holds, if any.
std::optional<std::string> kept_wal_file();

}  // namespace kestry::db
