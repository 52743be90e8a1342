/*
 * Each write here is a single SQL statement run on the caller's connection, with title and parent
 * derived from the id wherever a row may be created. The inserts differ in what a row already
 * under the id does to them: it makes one fail, leaves the others with nothing to do, or is
 * updated as a counted save. The remaining functions update or delete by id and open no
 * transaction, so a caller that needs several of them to hold together must supply one.
 */
#include "db/page_writes.h"

#include <string_view>

#include "db/page_id.h"

namespace kestry::db {
namespace {

// `?7` is used twice: 1 gives an access count of 1 and an access time of now, while 0 gives a
// count of 0 and a NULL time, as the CASE has no ELSE.
constexpr std::string_view kInsertPage =
    "INSERT INTO pages (id, title, content, parent_id, cover_image, cover_width, created_at, "
    "updated_at, access_count, last_accessed_at, edit_count, is_favorite)\n"
    "         VALUES (?1, ?2, ?3, ?4, ?5, ?6, CURRENT_TIMESTAMP, CURRENT_TIMESTAMP, ?7, "
    "CASE WHEN ?7 > 0 THEN CURRENT_TIMESTAMP END, 0, ?8)";

// Appended to `kInsertPage`, so it must begin with white space. It covers a conflict on the id
// alone; other constraint failures are still errors.
constexpr std::string_view kKeepExisting = "\n         ON CONFLICT(id) DO NOTHING";

// `excluded` is the row that was to be inserted, so a NULL cover clears a stored one. The old edit
// count goes through COALESCE because NULL + 1 would stay NULL; a stored NULL becomes 1, a stored
// 4 becomes 5.
constexpr const char* kUpsertSavedPage =
    "INSERT INTO pages (id, title, content, parent_id, cover_image, cover_width, created_at, "
    "updated_at, edit_count)\n"
    "         VALUES (?1, ?2, ?3, ?4, ?5, ?6, CURRENT_TIMESTAMP, CURRENT_TIMESTAMP, 1)\n"
    "         ON CONFLICT(id) DO UPDATE SET\n"
    "            title = excluded.title,\n"
    "            content = excluded.content,\n"
    "            parent_id = excluded.parent_id,\n"
    "            cover_image = excluded.cover_image,\n"
    "            cover_width = excluded.cover_width,\n"
    "            updated_at = CURRENT_TIMESTAMP,\n"
    "            edit_count = COALESCE(pages.edit_count, 0) + 1";

// The test on `content` and the write are one statement, so no save can slip between them. Changed
// content, or a NULL one, matches nothing and gives 0 rows. The change time and edit count are not
// set.
constexpr const char* kFillBlankPage =
    "UPDATE pages SET content = ?1, cover_image = COALESCE(cover_image, ?2), "
    "cover_width = COALESCE(cover_width, ?3) WHERE id = ?4 AND content = ?5";

// The order must match `?1` to `?8` in `kInsertPage`, which both new-row inserts share.
Params new_row_params(const NewPageRow& row) {
  return {row.id,          page_title_of(row.id), row.content,        page_parent_of(row.id),
          row.cover_image, row.cover_width,       row.opened ? 1 : 0, row.is_favorite ? 1 : 0};
}

}  // namespace

DbResult<int64_t> insert_page_row(const Connection& conn, const NewPageRow& row) {
  return conn.execute(kInsertPage, new_row_params(row));
}

DbResult<int64_t> insert_page_row_if_missing(const Connection& conn, const NewPageRow& row) {
  return conn.execute(std::string(kInsertPage) + std::string(kKeepExisting), new_row_params(row));
}

DbResult<bool> insert_indexed_page_row(const Connection& conn, const std::string& id,
                                       const std::string& content,
                                       const std::optional<std::string>& cover_image,
                                       const std::string& cover_width) {
  // The access time is set although the access count is 0, which `kInsertPage` cannot express,
  // hence a statement of its own.
  auto added = conn.execute(
      "INSERT INTO pages (id, title, content, parent_id, cover_image, cover_width, created_at, "
      "updated_at, access_count, last_accessed_at, edit_count)\n"
      "                             VALUES (?1, ?2, ?3, ?4, ?5, ?6, CURRENT_TIMESTAMP, "
      "CURRENT_TIMESTAMP, 0, CURRENT_TIMESTAMP, 0)\n"
      "                             ON CONFLICT(id) DO NOTHING",
      {id, page_title_of(id), content, page_parent_of(id), cover_image, cover_width});
  if (!added) return added.error();
  // A conflict on the id is no error but changes 0 rows, which gives false here.
  return *added > 0;
}

DbResult<int64_t> upsert_saved_page_row(const Connection& conn, const std::string& id,
                                        const std::string& content,
                                        const std::optional<std::string>& cover_image,
                                        const std::string& cover_width) {
  return conn.execute(kUpsertSavedPage, {id, page_title_of(id), content, page_parent_of(id),
                                         cover_image, cover_width});
}

DbResult<int64_t> fill_blank_page_row(const Connection& conn, const std::string& id,
                                      const std::string& blank, const std::string& content,
                                      const std::optional<std::string>& cover_image,
                                      const std::optional<std::string>& cover_width) {
  return conn.execute(kFillBlankPage, {content, cover_image, cover_width, id, blank});
}

// Sets neither the change time nor the edit count; an id without a row gives 0 rows, not an error.
DbResult<int64_t> set_page_content(const Connection& conn, const std::string& id,
                                   const std::string& content) {
  return conn.execute("UPDATE pages SET content = ? WHERE id = ?", {content, id});
}

// CURRENT_TIMESTAMP counts whole seconds, so a second touch within the same second changes 0 rows;
// 0 therefore does not prove that the page is missing. IS NOT, unlike <>, also matches a NULL
// time.
DbResult<int64_t> touch_page_row(const Connection& conn, const std::string& id) {
  // A row that has the time already is left as it is: rewriting the same value would still
  // rewrite every index the change time is part of.
  return conn.execute(
      "UPDATE pages SET updated_at = CURRENT_TIMESTAMP WHERE id = ? AND updated_at IS NOT "
      "CURRENT_TIMESTAMP",
      {id});
}

// Has to run before the insert of the new page, which would otherwise meet the old row. The second
// delete runs even when the first one fails.
void clear_page_id_for_new_page(const Connection& conn, const std::string& id) {
  (void)conn.execute("DELETE FROM _sync_renames WHERE old_path = ?", {id});
  (void)conn.execute("DELETE FROM pages WHERE id = ?", {id});
}

}  // namespace kestry::db
