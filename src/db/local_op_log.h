// What the page writers ask of sync: record a local change as an operation of this device, and
// map a page id through the renames other devices made.
//
// Until sync installs its op-log these are stand-ins that change nothing: recording keeps the
// operation in a short in-process journal (the last 256, for inspection) and succeeds, and a
// page id maps to itself. Callers ignore a failure to record, which leaves a change unsynced.
//
// Thread-safety: callable from any thread, on the caller's own connection.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/result.h"
#include "db/connection.h"
#include "db/workspace_op.h"

namespace kestry::db {

class LocalOpLog {
 public:
  virtual ~LocalOpLog() = default;
  virtual Status record(const std::string& workspace, const Connection& conn,
                        const WorkspaceOp& op) = 0;
  // The id the page has now; the id itself when no rename applies. Never fails.
  virtual std::string resolve_renamed_path(const Connection& conn, const std::string& id) = 0;
};

Status record_local_op(const std::string& workspace, const Connection& conn,
                       const WorkspaceOp& op);
std::string resolve_renamed_path(const Connection& conn, const std::string& id);

// nullptr puts the stand-in back.
void install_local_op_log(std::shared_ptr<LocalOpLog> implementation);

// What the stand-in recorded, oldest first.
std::vector<WorkspaceOp> journaled_local_ops();
void clear_journaled_local_ops();

}  // namespace kestry::db
