// The rows of a renamed page and of every page below it: each page row moves to its new id
// with its tasks, events, page links, tags and full-text row. The renamed page's row takes the
// new title and parent and new times; a page below it keeps its times.
//
// A row already under the new id (a rename that only changes letter case on a file system that
// ignores case) is updated in place, never replaced, so the tasks that point at it keep it.
//
// Thread-safety: run on the caller's connection under `workspace_write_lock`, inside the
// caller's transaction.
#pragma once

#include <string>

#include "db/connection.h"
#include "db/db_error.h"

namespace kestry::db {

// Each page moves as one unit: one whose row cannot be written or whose old row cannot be
// removed stays where it was, and the others go on. A failing statement about a link is undone
// on its own. An error when the pages below cannot be listed, or when SQLite ended the caller's
// transaction; nothing further runs then.
DbStatus rename_page_rows(const Connection& conn, const std::string& from, const std::string& to);

}  // namespace kestry::db
