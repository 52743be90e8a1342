// Recording a local change: the clock stamp, the device's next seq, the sync bookkeeping rows on
// the writer's connection, and one frame in the device's op-log file.
//
// `install_sync_op_log` puts this recorder behind the database layer's `record_local_op`, so
// that every writer's call leaves a frame; the application does it at start-up.
//
//   auto recorded = record_local_change_held(workspace, conn, op);   // inside the transaction
//   if (!recorded) return recorded.error();                       // the transaction rolls back
//   if (!tx->commit()) return ...;                                // the held frame is cut off
//   recorded->frame.keep();
//
// Thread-safety: callers hold `workspace_write_lock` across their writes and this call.
#pragma once

#include <optional>
#include <string>

#include "common/result.h"
#include "db/connection.h"
#include "db/workspace_op.h"
#include "sync/oplog_appender.h"

namespace kestry::sync {

// While a path ends with ".md" (case-sensitive), the suffix goes.
std::string strip_md_suffixes(std::string path);

struct RecordedOp {
  std::string hlc;
  HeldAppend frame;  // nothing appended without a workspace data folder
};

// The op's stamp and its frame, still held. Errors: those of `append_oplog_entry_held`; the
// bookkeeping rows are written on `conn` in every case, so a caller that does not roll back
// keeps them.
Result<RecordedOp> record_local_change_held(const std::optional<std::string>& workspace,
                                            const db::Connection& conn, const db::WorkspaceOp& op);

// The same with the frame kept at once; answers the stamp.
Result<std::string> record_local_change(const std::optional<std::string>& workspace,
                                        const db::Connection& conn, const db::WorkspaceOp& op);

void install_sync_op_log();

}  // namespace kestry::sync
