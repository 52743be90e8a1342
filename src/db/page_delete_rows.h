// The rows of a deleted page and of every page below it: the page rows, their full-text rows,
// tags and merge bases, and the planner's links to them (tasks and events keep their rows and
// lose the page).
//
// A page B lies below a page A when B's id starts with A's id and "/", compared exactly
// (letter case included, no character taken as a wildcard).
//
// Thread-safety: run on the caller's connection under `workspace_write_lock`, inside the
// caller's transaction.
#pragma once

#include <string>

#include "db/connection.h"
#include "db/db_error.h"

namespace kestry::db {

// Each statement is undone on its own when it fails, and the rest go on; an error only when
// SQLite ended the caller's transaction, and then nothing further runs.
DbStatus delete_page_subtree_rows(const Connection& conn, const std::string& id);

}  // namespace kestry::db
