// Moving an older schema into the current tables, once.
//
// - Notes and folders kept in `notes` and `nodes` become `pages`; boards stored inside notes
//   as JSON become tasks; the old tables are dropped.
// - `tasks` and `events` tables that link items by `node_id` are rebuilt with `page_id`.
//
// The whole migration runs with foreign keys off (dropping an old `tasks` table would
// otherwise cascade into its subtasks, and replacing a page row would unlink its tasks) and in
// one transaction: either every old row arrives, or nothing changes and the pass fails with
// the reason, to be retried at the next open. Afterwards, references left dangling are cleared
// as the schema's ON DELETE rules would have done. NULLs where the current tables need a value
// get placeholders ("Untitled" for titles; an event's missing start or end takes the other, or
// the empty text) instead of losing the row.
#pragma once

#include "db/connection.h"
#include "db/db_error.h"

namespace kestry::db {

DbStatus migrate_legacy_tables(const Connection& conn);

}  // namespace kestry::db
