// The statements around replaying every page operation again in stamp order: what stays of
// the pages before (their own columns, the links of tasks and events to them), the reset of the
// pages that operations wrote and of their sync bookkeeping, and afterwards what changed.
//
// Thread-safety: on the replay's connection, under `workspace_write_lock`, inside its
// transaction. The kept rows live in temporary tables of that connection until `finish`.
#pragma once

#include <string>
#include <vector>

#include "db/connection.h"
#include "db/db_error.h"
#include "db/outside_changes.h"

namespace kestry::db {

// Keeps the pages, task links and event links as they are now in temporary tables.
DbStatus keep_pages_before_replay(const Connection& conn);

// Every page id, in no set order.
std::vector<std::string> page_ids(const Connection& conn);

// Removes the pages `ids`, their search rows, and every merge base, move record and page state,
// so that the operations can be applied again from the pages that no operation wrote.
DbStatus reset_replayed_pages(const Connection& conn, const std::vector<std::string>& ids);

// Puts back the kept page `id` as it was before the replay, when no operation put a page there.
DbStatus restore_page_before_replay(const Connection& conn, const std::string& id);

// Gives the pages that are there again the columns no operation carries (created, accessed,
// favourite; the update time of an unchanged page), links tasks and events again to pages that
// are there, drops the search rows of pages gone, adds what changed to `report` and drops the
// temporary tables.
DbStatus finish_page_replay(const Connection& conn, SyncApplyReport& report);

}  // namespace kestry::db
