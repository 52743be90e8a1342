/*
 * Creates a table and its triggers on demand, and reports whether the whole set was there
 * beforehand.
 */
#include "db/work_record.h"

#include "db/query.h"

namespace kestry::db {

bool ensure_work_record(const Connection& conn, const WorkRecord& record) {
  auto present = query_row_count(conn, record.count_objects, {});
  // The 1 is the table: with three triggers the count must be 4. A failed count goes on to
  // creation.
  if (present && *present == 1 + record.triggers.size()) return true;
  if (!conn.execute_batch(record.create_table)) return false;
  for (const char* sql : record.triggers) {
    if (!conn.execute_batch(sql)) return false;
  }
  return false;
}

}  // namespace kestry::db
