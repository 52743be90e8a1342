// Folds the write-ahead log back into the database file shortly after each commit, off the
// thread that committed.
//
// The keeper (wal_keeper.h) spares each command the checkpoint its close would run, but the
// workspace folder may be shared through a file-syncing service, which copies `kestry.db` and
// its log as two files: a database that lags behind its log for long would travel to the other
// devices without its latest writes. So every commit on a command's connection schedules a fold:
// about 200 ms after the last commit of a burst (and at most a second after its first), a
// connection of the folder's own checkpoints the whole log into the file and truncates the log
// to nothing. A fold that finds the file busy tries again a little later. The hook takes the
// place of SQLite's automatic checkpoint on these connections. A fold writes the database file
// outside any command: whatever tells this process's own writes of the file from outside ones
// must count a fold as its own.
//
// Thread-safety: the hook runs on the committing thread and only signals; the folds run on one
// worker thread of the process.
#pragma once

#include "db/connection.h"

namespace kestry::db {

// Makes every commit on `conn` schedule a fold of the log of the file the keeper holds.
void fold_wal_after_commits(const Connection& conn);

}  // namespace kestry::db
