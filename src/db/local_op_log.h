// What the page writers ask of sync: record a local change as an operation of this device, and
// map a page id through the renames other devices made.
//
// Until sync installs its op-log these are stand-ins that change nothing: recording keeps the
// operation in a short in-process journal (the last 256, for inspection) and succeeds, and a
// page id maps to itself. Callers ignore a failure to record, which leaves a change unsynced.
//
// A writer records inside its own transaction, so that no change is stored that does not travel:
//
//   auto recorded = db::record_local_op_held(root, conn, op);  // after the writes, before commit
//   if (!recorded) return fail(recorded.message());           // the transaction rolls back
//   if (auto committed = tx->commit(); !committed) return ...;  // the frame is cut off again
//   recorded->keep();
//
// Thread-safety: callable from any thread, on the caller's own connection.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/result.h"
#include "db/connection.h"
#include "db/workspace_op.h"

namespace kestry::db {

// The frame of a recorded operation, held until the writer's transaction has ended.
class HeldLocalOp {
 public:
  // Without `keep` the frame is cut off again.
  virtual ~HeldLocalOp() = default;
  virtual void keep() = 0;
};

// A recorded operation as its writer holds it: `keep` once the transaction has committed;
// dropped without it, the frame goes again.
class LocalOpRecord {
 public:
  LocalOpRecord() = default;
  explicit LocalOpRecord(std::unique_ptr<HeldLocalOp> held) : held_(std::move(held)) {}
  void keep() {
    if (held_) held_->keep();
    held_.reset();
  }

 private:
  std::unique_ptr<HeldLocalOp> held_;
};

class LocalOpLog {
 public:
  virtual ~LocalOpLog() = default;
  virtual Status record(const std::string& workspace, const Connection& conn,
                        const WorkspaceOp& op) = 0;
  // Records with the frame held; by default as `record`, with nothing to hold.
  virtual Result<LocalOpRecord> record_held(const std::string& workspace, const Connection& conn,
                                            const WorkspaceOp& op) {
    if (auto recorded = record(workspace, conn, op); !recorded) return recorded.error();
    return LocalOpRecord();
  }
  // The id the page has now; the id itself when no rename applies. Never fails.
  virtual std::string resolve_renamed_path(const Connection& conn, const std::string& id) = 0;
};

Status record_local_op(const std::string& workspace, const Connection& conn,
                       const WorkspaceOp& op);
Result<LocalOpRecord> record_local_op_held(const std::string& workspace, const Connection& conn,
                                          const WorkspaceOp& op);
std::string resolve_renamed_path(const Connection& conn, const std::string& id);

// nullptr puts the stand-in back.
void install_local_op_log(std::shared_ptr<LocalOpLog> implementation);

// What the stand-in recorded, oldest first.
std::vector<WorkspaceOp> journaled_local_ops();
void clear_journaled_local_ops();

}  // namespace kestry::db
