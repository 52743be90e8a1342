#include "db/tag_tables.h"

#include <string>

#include "db/query.h"
#include "db/transaction.h"

namespace kestry::db {
namespace {

std::string create_tags_table_sql(const char* table) {
  return std::string("CREATE TABLE IF NOT EXISTS ") + table +
         " (\n"
         "    id TEXT PRIMARY KEY NOT NULL,\n"
         "    name TEXT NOT NULL UNIQUE COLLATE NOCASE,\n"
         "    color TEXT,\n"
         "    parent_id TEXT REFERENCES tags(id) ON DELETE SET NULL,\n"
         "    description TEXT,\n"
         "    created_at DATETIME DEFAULT CURRENT_TIMESTAMP,\n"
         "    updated_at DATETIME DEFAULT CURRENT_TIMESTAMP\n"
         ") WITHOUT ROWID";
}

constexpr const char* kCreateItemTags =
    "CREATE TABLE IF NOT EXISTS item_tags (\n"
    "    tag_id TEXT NOT NULL REFERENCES tags(id) ON DELETE CASCADE,\n"
    "    item_id TEXT NOT NULL,\n"
    "    item_type TEXT NOT NULL CHECK(item_type IN ('page', 'task', 'event')),\n"
    "    PRIMARY KEY (tag_id, item_id, item_type)\n"
    ")";

constexpr const char* kParentIndex =
    "CREATE INDEX IF NOT EXISTS idx_tags_parent_id ON tags(parent_id) WHERE parent_id IS NOT NULL";
constexpr const char* kLookupIndex =
    "CREATE INDEX IF NOT EXISTS idx_item_tags_lookup ON item_tags(item_id, item_type, tag_id)";

std::string schema_sql(const Connection& conn, const char* type, const char* name) {
  return query_row_first_text(conn, "SELECT sql FROM sqlite_master WHERE type = ?1 AND name = ?2",
                              {type, name})
      .value_or("");
}

bool is_keyed_by_id(const std::string& sql) {
  return sql.find("WITHOUT ROWID") != std::string::npos;
}

// The columns of the older table that the keyed one has (a file from an older version may
// lack some), copied as they are. With foreign keys on, dropping the older table would delete
// every link, so then nothing is done (the schema pass writes with them off; its look-ahead,
// which has them on, still learns from the refused first statement that there is work).
void rebuild_tags(const Connection& conn) {
  std::string columns;
  for (const std::string& column :
       query_text_list(conn, "SELECT name FROM pragma_table_info('tags')", {})) {
    for (const char* kept :
         {"id", "name", "color", "parent_id", "description", "created_at", "updated_at"}) {
      if (column != kept) continue;
      if (!columns.empty()) columns += ", ";
      columns += column;
    }
  }
  auto unit = Savepoint::begin(conn);
  if (!unit || !conn.execute_batch(create_tags_table_sql("tags_rebuilt"))) return;
  if (query_row_count(conn, "PRAGMA foreign_keys", {}).value_or(1) != 0) return;
  for (const std::string& sql :
       {"INSERT INTO tags_rebuilt (" + columns + ") SELECT " + columns + " FROM tags",
        std::string("DROP TABLE tags"), std::string("ALTER TABLE tags_rebuilt RENAME TO tags")}) {
    if (!conn.execute_batch(sql)) return;
  }
  (void)unit->release();
}

// The older layout: a row number beside the id, a parent index of every tag. A rebuild that
// fails leaves it, and the next pass tries again.
void upgrade_tags(const Connection& conn) {
  if (is_keyed_by_id(schema_sql(conn, "table", "tags"))) return;
  if (query_row_exists(conn, "SELECT 1 FROM tags WHERE id IS NULL", {})) return;
  rebuild_tags(conn);
}

// The older lookup index named the item alone.
void upgrade_lookup_index(const Connection& conn) {
  const std::string sql = schema_sql(conn, "index", "idx_item_tags_lookup");
  if (sql.empty() || sql.find("tag_id") != std::string::npos) return;
  auto unit = Savepoint::begin(conn);
  if (!unit) return;
  if (conn.execute_batch("DROP INDEX idx_item_tags_lookup") && conn.execute_batch(kLookupIndex))
    (void)unit->release();
}

}  // namespace

DbStatus ensure_tag_tables(const Connection& conn) {
  if (auto s = conn.execute_batch(create_tags_table_sql("tags")); !s) return s;
  (void)conn.execute_batch("ALTER TABLE tags DROP COLUMN is_group");
  (void)conn.execute_batch("ALTER TABLE tags ADD COLUMN description TEXT");
  upgrade_tags(conn);
  (void)conn.execute_batch(kParentIndex);

  if (auto s = conn.execute_batch(kCreateItemTags); !s) return s;
  upgrade_lookup_index(conn);
  (void)conn.execute_batch(kLookupIndex);
  return {};
}

}  // namespace kestry::db
