// Applying one entry of another device's op-log to the workspace database.
//
// The clock first moves past the entry's stamp. Then the operation and the entry's applied mark
// run in one savepoint through a `db::ApplyStep`: a statement that fails for a lasting reason is
// dropped (logged) and the rest goes on; a transient failure (busy, locked, full, I/O) rolls
// the savepoint back and leaves the entry unmarked, so that the next pass applies it whole.
// Last-writer-wins: an operation older than its entity's state is marked and changes nothing;
// a clearing of the pages deletes only what is not newer than itself.
//
// Entries are outside input: page ids pass the path guard, and image data that claims to be a
// blob reference must name one by 64 lower-case hexadecimal digits. An entry that fails either
// is skipped, logged and marked applied.
//
//   db::SyncApplyReport report;
//   if (!apply_remote_op(workspace, conn, entry, report)) stop the pass;   // try again later
//
// Thread-safety: on the replay's thread and connection, under the workspace write lock.
#pragma once

#include <optional>
#include <string>

#include "db/apply_step.h"
#include "db/connection.h"
#include "db/outside_changes.h"
#include "db/statement_cache.h"
#include "sync/oplog_entry.h"

namespace kestry::sync {

// False when a transient failure rolled the entry back; the report then has nothing of it. A
// pass of many entries hands in its statement cache on `conn`.
bool apply_remote_op(const std::string& workspace, const db::Connection& conn,
                     const OpLogEntry& entry, db::SyncApplyReport& report,
                     db::StatementCache* cache = nullptr);

// Marks an entry as seen and advances the clock by it, without applying it: for an entry that
// a replay of the pages in order (sync/page_replay.h) applies. False when the mark failed.
bool take_in_remote_entry(const db::Connection& conn, const OpLogEntry& entry);

// Last-writer-wins for a remote write of an entity: true when it has no state or the entry's
// stamp is not older than it (the incoming one wins a tie) and, for what a clearing of the pages
// removes (`cleared_with_pages`: notes, folders, tasks, events), the stamp is not older than
// the latest clearing either, so that a write older than a clearing stays out wherever it
// arrives after it.
bool remote_write_wins(db::ApplyStep& step, const std::string& type, const std::string& id,
                       const std::string& hlc, bool cleared_with_pages);

// Why an entry is refused before anything of it runs; nothing when it may be applied. The
// entry's page ids, when it has any, come back in the form they are applied in.
std::optional<std::string> refuse_remote_entry(const std::string& workspace, OpLogEntry& entry);

}  // namespace kestry::sync
