#include "db/compaction.h"

#include <sqlite3.h>

#include "db/query.h"

namespace kestry::db {
namespace {

void rebuild_and_fold_log(const Connection& conn) {
  (void)conn.execute_batch("VACUUM;");
  // VACUUM goes through the write-ahead log; the file shrinks once the log is folded in.
  (void)conn.execute_batch("PRAGMA wal_checkpoint(TRUNCATE);");
}

constexpr int64_t kIncrementalMode = 2;

int64_t pragma_number(const Connection& conn, const char* sql) {
  auto value = query_row(conn, sql, {}, [](Row& row) { return row.integer(0); });
  return value ? *value : -1;
}

// Asked on a connection of its own: one that asked for another mode may answer with that until
// the file is rebuilt, and a statement kept on it answers what it found when it was prepared.
bool file_is_in_incremental_mode(const Connection& conn) {
  const char* name = sqlite3_db_filename(conn.handle(), "main");
  if (name == nullptr || *name == '\0') return false;
  auto own = Connection::open(name, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX);
  return own && pragma_number(*own, "PRAGMA auto_vacuum") == kIncrementalMode;
}

}  // namespace

void compact_database(const Connection& conn) {
  (void)conn.execute_batch("PRAGMA incremental_vacuum;");
  rebuild_and_fold_log(conn);
}

bool compact_database_if_needed(const Connection& conn, bool rebuild) {
  (void)conn.execute_batch("PRAGMA incremental_vacuum;");
  // A file made before the mode was set keeps its free pages until a rebuild switches the mode
  // (the connection asked for it when it opened); a count that cannot be read counts as pages
  // left.
  if (!rebuild && pragma_number(conn, "PRAGMA freelist_count") == 0 &&
      file_is_in_incremental_mode(conn)) {
    (void)conn.execute_batch("PRAGMA wal_checkpoint(TRUNCATE);");
    return false;
  }
  rebuild_and_fold_log(conn);
  return true;
}

}  // namespace kestry::db
