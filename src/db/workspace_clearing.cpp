/*
 * Empties a fixed list of tables one after another, giving up at the first error.
 */
#include "db/workspace_clearing.h"

namespace kestry::db {
namespace {

constexpr const char* kEmptyTables[] = {
    "DELETE FROM pages",     "DELETE FROM pages_fts", "DELETE FROM tasks",
    "DELETE FROM events",    "DELETE FROM tags",      "DELETE FROM item_tags",
    "DELETE FROM _note_shadows"};

}  // namespace

DbStatus delete_workspace_content_rows(const Connection& conn) {
  for (const char* sql : kEmptyTables) {
    // Tables emptied before the failure stay so until the caller rolls back.
    if (auto done = conn.execute(sql); !done) return done.error();
  }
  return {};
}

}  // namespace kestry::db
