#include "db/compaction.h"

namespace kestry::db {

void compact_database(const Connection& conn) {
  (void)conn.execute_batch("PRAGMA incremental_vacuum;");
  (void)conn.execute_batch("VACUUM;");
  // VACUUM goes through the write-ahead log; the file shrinks once the log is folded in.
  (void)conn.execute_batch("PRAGMA wal_checkpoint(TRUNCATE);");
}

}  // namespace kestry::db
