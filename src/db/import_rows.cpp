/*
 * Writes imported pages and pictures with statements that can be repeated for the same id. Pages
 * go through the statement cache, images straight through the connection.
 */
#include "db/import_rows.h"

namespace kestry::db {

// `created_at` is absent from the update, so an existing page keeps it. A NULL `edit_count` is
// taken as 0 and becomes 1; a count of 4 becomes 5.
DbStatus upsert_imported_page(StatementCache& cache, const ImportedPageRow& row) {
  auto written = cache.execute(
      "INSERT INTO pages (id, title, content, parent_id, cover_image, cover_width, created_at, "
      "updated_at, edit_count) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, CURRENT_TIMESTAMP, CURRENT_TIMESTAMP, 1) "
      "ON CONFLICT(id) DO UPDATE SET title = excluded.title, content = excluded.content, "
      "parent_id = excluded.parent_id, cover_image = excluded.cover_image, "
      "cover_width = excluded.cover_width, updated_at = CURRENT_TIMESTAMP, "
      "edit_count = COALESCE(pages.edit_count, 0) + 1",
      {row.id, row.title, row.content, row.parent_id, row.cover_image, row.cover_width});
  if (!written) return written.error();
  return {};
}

DbResult<bool> imported_page_exists(StatementCache& cache, const std::string& id) {
  auto found = cache.query_row("SELECT 1 FROM pages WHERE id = ?1 LIMIT 1", {id},
                               [](Row&) { return true; });
  if (found) return true;
  // Only the absence of a row means false; other errors are passed on, so a failed look-up isn't
  // mistaken for a new page.
  if (found.error().is_no_rows()) return false;
  return found.error();
}

// Success doesn't prove that a row was added, since OR IGNORE also reports success for a skipped
// one.
DbStatus insert_imported_image(const Connection& conn, const ImportedImageRow& row) {
  auto written = conn.execute(
      "INSERT OR IGNORE INTO images (id, vault_path, filename, mime_type, data, width, height, "
      "size_bytes, created_at) VALUES (?1, ?2, ?3, ?4, ?5, NULL, NULL, ?6, CURRENT_TIMESTAMP)",
      {row.id, row.vault_path, row.filename, row.mime_type, row.data, row.size_bytes});
  if (!written) return written.error();
  return {};
}

}  // namespace kestry::db
