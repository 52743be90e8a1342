// Emptying a workspace database of what the user made: pages with their full-text rows, tasks
// (with their subtasks), events, tags (with every tag link) and merge bases. Calendars, page
// links, images, dictionaries, the profile and the sync bookkeeping stay.
//
// Thread-safety: run on the caller's connection under `workspace_write_lock`, inside the
// caller's transaction.
#pragma once

#include "db/connection.h"
#include "db/db_error.h"

namespace kestry::db {

// Stops at the first table that cannot be emptied, with its error.
DbStatus delete_workspace_content_rows(const Connection& conn);

}  // namespace kestry::db
