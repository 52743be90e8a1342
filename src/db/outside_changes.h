// Taking in changes that arrived from outside the process (other devices' op-logs, database
// copies made by file-syncing services) on a connection to the workspace database.
//
// Sync installs the real ingest; until then it does nothing. The first open of a database file
// calls it with `resume` false, so that every op-log file is read from its start.
//
// Thread-safety: callable from any thread, on the caller's own connection.
#pragma once

#include <memory>
#include <string>

#include "common/result.h"
#include "db/connection.h"

namespace kestry::db {

class OutsideChanges {
 public:
  virtual ~OutsideChanges() = default;
  virtual Status ingest(const std::string& workspace, const Connection& conn, bool resume) = 0;
};

Status ingest_external_changes(const std::string& workspace, const Connection& conn,
                               bool resume);

// nullptr puts the do-nothing ingest back.
void install_outside_changes(std::shared_ptr<OutsideChanges> implementation);

}  // namespace kestry::db
