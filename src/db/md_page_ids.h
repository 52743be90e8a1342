// Removing the ".md" ending that older versions left on page ids.
//
// A page "x.md" becomes "x"; when "x" exists already, the "x.md" row goes and "x" is kept.
// Every column that holds page ids follows in the same transaction (tasks, events, page links,
// page tags, parent ids, note shadows, renames, sync clock state of notes and folders), with
// foreign keys deferred to the commit, so no task or event loses its page on the way. Only the
// exact lower-case ending counts: "README.MD" is an ordinary page name.
#pragma once

#include "db/connection.h"

namespace kestry::db {

// The partial indexes that find such ids without reading the tables: created where missing, on
// tables that exist (failures ignored).
void create_md_id_indexes(const Connection& conn);

// Runs in its own transaction; on any failure nothing changes (and the next pass tries
// again). Reports nothing.
void normalize_md_page_ids(const Connection& conn);

}  // namespace kestry::db
