// Sync's answer to the database layer's `OutsideChanges`: taking in other devices' op-logs, a
// database file replaced behind the process and the database copies that file-syncing services
// leave, as one report.
//
// While the vault is set up and locked nothing is read (an empty report). Otherwise the op-log
// files are read and decoded first, without the write lock; then, under it (taken here for
// that phase when the caller does not hold it), their entries are applied and the replaced file
// and the copies are merged. Each merge that changed pages counts into `ops_applied` and marks
// the tree and the planner as changed.
//
//   install_outside_ingest();   // at start-up, beside install_sync_op_log()
//
// Thread-safety: callable from any thread, on the caller's connection.
#pragma once

namespace kestry::sync {

void install_outside_ingest();

}  // namespace kestry::sync
