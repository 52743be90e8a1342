// Clearing references that point at rows which no longer exist, the way the schema's own
// ON DELETE rules would have: SET NULL sets the column to NULL, CASCADE deletes the row.
//
// Used after work done with foreign keys off (rebuilding a table by copy, drop and rename),
// inside the caller's transaction. Every cleared reference is logged.
#pragma once

#include "db/connection.h"
#include "db/db_error.h"

namespace kestry::db {

DbStatus clear_dangling_references(const Connection& conn);

}  // namespace kestry::db
