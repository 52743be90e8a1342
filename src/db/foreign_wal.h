// A write-ahead log beside `kestry.db` that belongs to another database: a restore that brought
// back the database file but not its log, or a file-syncing service that carried a newer log
// from another copy. Opening the file would replay that log into it.
//
// Before the first open of a workspace database in the process, a log that is there is copied
// aside first ("kestry.db-wal.<Unix milliseconds>", kept for the user), unless another process
// holds the file open: a log in use is that process's own. The log is judged foreign only when
// the database read without it (`?immutable=1`) holds the workspace tables and read with it does
// not, or when `PRAGMA integrity_check` finds damage with it (`quick_check` for a file of more
// than 256 MiB, where the whole check would hold the start for seconds; it misses an index that
// no longer matches its table). A read that fails for another reason, such as a busy file, is no
// verdict and leaves the log where it is. A foreign log is moved aside
// ("kestry.db-wal.foreign.<Unix milliseconds>"), with the shared-memory index that described
// it, and the change is logged. The judging connection is read-only and never checkpoints, so
// nothing of the log reaches the database file before the verdict.
//
// Thread-safety: called by the first opener of the file, under `workspace_write_lock` or before
// any other connection to it exists in the process.
#pragma once

#include <filesystem>

namespace kestry::db {

void set_aside_foreign_wal(const std::filesystem::path& db_file);

}  // namespace kestry::db
