// Compacting a database file: the free pages given back, the file rebuilt, and the write-ahead
// log folded in and emptied, so that the file's size shows what was saved.
//
// Thread-safety: run on the caller's connection, outside any transaction, under
// `workspace_write_lock` for the workspace database.
#pragma once

#include "db/connection.h"

namespace kestry::db {

// Every step is tried; failures are ignored.
void compact_database(const Connection& conn);

}  // namespace kestry::db
