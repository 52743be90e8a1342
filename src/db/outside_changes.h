// Taking in changes that arrived from outside the process (other devices' op-logs, database
// copies made by file-syncing services) on a connection to the workspace database.
//
// Sync installs the real ingest; until then it does nothing, reads no op-log and so never has
// one left unread. The first open of a database file calls it with `resume` false: the
// process's own read positions are not trusted, and every op-log file is read from where this
// database has applied it up to (from its start when the database keeps no place for it).
//
// `lock` says whether the caller holds the workspace write lock (db/write_lock.h). Files are
// read and decoded without it; the apply phase runs under it, taken for that phase alone when
// the caller does not hold it. Callers hold the replay lock (db/replay_lock.h) or have tried it
// while holding the write lock.
//
// Thread-safety: callable from any thread, on the caller's own connection.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/result.h"
#include "db/connection.h"
#include "db/write_lock.h"

namespace kestry::db {

// What one ingest brought in.
struct SyncApplyReport {
  uint64_t ops_applied = 0;
  std::vector<std::string> modified_notes;
  std::vector<std::pair<std::string, std::string>> renamed_notes;  // old id, new id
  bool tree_changed = false;
  bool tasks_or_events_changed = false;
  uint64_t conflicts_recorded = 0;
};

class OutsideChanges {
 public:
  virtual ~OutsideChanges() = default;
  virtual Status ingest(const std::string& workspace, const Connection& conn, bool resume,
                        WriteLockToken lock) = 0;
  // The same, answering what it applied; an implementation that reports nothing answers the
  // empty report.
  virtual Result<SyncApplyReport> ingest_reporting(const std::string& workspace,
                                                   const Connection& conn, bool resume,
                                                   WriteLockToken lock) {
    if (auto done = ingest(workspace, conn, resume, lock); !done) return done.error();
    return SyncApplyReport{};
  }
  // An op-log file of another device holds more than this process has read of it.
  virtual bool has_unread_oplogs(const std::string& workspace) { return false; }
};

// Without a token: the calling thread's (`write_lock_token`).
Status ingest_external_changes(const std::string& workspace, const Connection& conn, bool resume,
                               WriteLockToken lock = write_lock_token());
Result<SyncApplyReport> ingest_external_changes_reporting(const std::string& workspace,
                                                          const Connection& conn, bool resume,
                                                          WriteLockToken lock = write_lock_token());
bool has_unread_oplogs(const std::string& workspace);

// nullptr puts the do-nothing ingest back.
void install_outside_changes(std::shared_ptr<OutsideChanges> implementation);

}  // namespace kestry::db
