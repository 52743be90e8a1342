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
// The same holds for the log and its index: a syncing service also carries `kestry.db-wal` and
// `kestry.db-shm` and puts the other copy's in place of this copy's by rename, while the keeper
// holds this copy's open. A connection opened then would read the other copy's log at the places
// this process's index gives for its own. So the check also asks whether the log the keeper
// holds, or the index it found, is still the one under the name; when not, the keeper folds what
// this copy committed into the file through its own handle, the other copy's files are removed
// unread and the keeper goes. A file can be replaced while a connection is being opened, so the
// opener asks again once its connection has read (`reads_kept_log`), and a connection turned
// down is closed without a checkpoint (`let_go_unfolded`).
//
// Whatever needs the file to itself (a change of journal mode, replacing the file on purpose)
// lets the keeper go first.
//
// Thread-safety: callable from any thread; the keeper runs no statements, only the fold of its own
// log before it goes, under its lock.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "db/connection.h"

namespace kestry::db {

// Keeps `file` open, replacing a keeper of another file. Failures are ignored: without a keeper
// the commands work the same, only slower.
void keep_wal_open(const std::string& file);

// Lets the keeper go when `file` is the name it holds but no longer the same file (replaced or
// gone). Called before a connection to `file` is opened.
void release_wal_keeper_if_replaced(const std::string& file);

// A file as found under its name.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

// The log now under `file`'s name, taken before a connection to `file` is opened.
std::optional<FileIdentity> mark_log(const std::string& file);

// Whether `conn`, opened after `before` was taken and read from since, reads the database file
// under the name and the log the keeper holds: the log under the name is still the one marked
// (a file once replaced never comes back under its name, so that is the one the connection
// opened) and it is the keeper's.
bool reads_kept_log(const Connection& conn, const std::string& file,
                    const std::optional<FileIdentity>& before);

// Makes the close of `conn` leave the log as it is: a connection that `reads_kept_log` turned
// down may have read another file with this file's log, and its close, the last one, would
// write that log into it.
void let_go_unfolded(const Connection& conn);

// Closes the keeper (the last close checkpoints the log), if there is one.
void release_wal_keeper();

// The file the keeper holds, if any.
std::optional<std::string> kept_wal_file();

}  // namespace kestry::db
