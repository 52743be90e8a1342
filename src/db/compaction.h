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

// As `compact_database`, but the file is rebuilt only when `rebuild` asks for it or the free
// pages cannot all be given back without it: some are left after the incremental vacuum, or
// the file is not in incremental mode yet (only a rebuild switches an older file's mode).
// Answers whether it rebuilt.
bool compact_database_if_needed(const Connection& conn, bool rebuild);

}  // namespace kestry::db
