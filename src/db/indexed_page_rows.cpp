/*
 * Looks up and adds page rows without changing existing ones. The insert decides for itself
 * whether the id is taken, so it stays correct without a preceding look-up.
 */
#include "db/indexed_page_rows.h"

#include "db/query.h"

namespace kestry::db {

bool indexed_page_exists(const Connection& conn, const std::string& id) {
  return static_cast<bool>(
      query_row_exists(conn, "SELECT 1 FROM pages WHERE id = ?1 LIMIT 1", {id}));
}

DbResult<bool> insert_indexed_page_row(const Connection& conn, const IndexedPageRow& row) {
  auto changed = conn.execute(
      "INSERT INTO pages (id, title, content, parent_id, cover_image, cover_width, created_at, "
      "updated_at, access_count, last_accessed_at, edit_count)\n"
      "                             VALUES (?1, ?2, ?3, ?4, ?5, ?6, CURRENT_TIMESTAMP, "
      "CURRENT_TIMESTAMP, 0, CURRENT_TIMESTAMP, 0)\n"
      "                             ON CONFLICT(id) DO NOTHING",
      {row.id, row.title, row.content, row.parent_id, row.cover_image, row.cover_width});
  if (!changed) return changed.error();
  // The conflict clause turns a taken id into zero changed rows, which gives false; a new row
  // gives true.
  return *changed > 0;
}

}  // namespace kestry::db
