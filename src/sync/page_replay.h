// Pages that end alike on every device, whatever order the entries arrived in.
//
// Operations on pages do not commute: an edit merges against what the note holds, a move takes
// whatever stands at its path, a delete takes what lies below it. Applied in one order, the
// operations give one outcome; so when an entry arrives that is older than what this database
// has already applied, the pages are set back to what no operation wrote and every page
// operation of every op-log file, this device's own included, is applied again in stamp order.
// Each device then holds what that one order gives, which depends only on the entries and their
// stamps. Entries that arrive in order go on being applied one by one, which gives the same.
//
// What the pages hold beyond the operations (favourites, access counts, creation times) and the
// links of tasks and events to pages that are still there are kept across the replay.
//
// Thread-safety: on the replay's connection, under `workspace_write_lock`, inside its
// transaction.
#pragma once

#include <string>
#include <vector>

#include "db/connection.h"
#include "db/outside_changes.h"
#include "db/statement_cache.h"
#include "sync/oplog_entry.h"

namespace kestry::sync {

// Note edits, folders, deletes, moves and clearings of the pages.
bool is_page_op(const db::WorkspaceOp& op);

// Whether a page operation stamped `hlc` is older than the newest entry this database has
// applied or recorded.
bool arrives_out_of_order(const db::Connection& conn, const std::string& hlc);

// Sets the pages back and applies the page operations of `history` (every entry of every file,
// in apply order) again; adds to `report` the notes that now differ. False when an entry met a
// transient failure: the caller then rolls the transaction back.
bool replay_pages_in_order(const std::string& workspace, const db::Connection& conn,
                           const std::vector<OpLogEntry>& history, db::SyncApplyReport& report,
                           db::StatementCache* cache);

}  // namespace kestry::sync
