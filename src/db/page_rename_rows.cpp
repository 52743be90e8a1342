#include "db/page_rename_rows.h"

#include <vector>

#include "db/page_fts.h"
#include "db/page_id.h"
#include "db/page_rows.h"
#include "db/query.h"
#include "db/transaction.h"

namespace kestry::db {
namespace {

// The row under the new id, upserted: should a row be there already, it takes the moved values
// and keeps its tasks and links, which a replace would have cut loose.
constexpr const char* kWriteRenamedPage =
    "INSERT INTO pages (id, title, content, parent_id, cover_image, cover_width, created_at, "
    "updated_at, access_count, last_accessed_at, edit_count, is_favorite)\n"
    "             VALUES (?1, ?2, ?3, ?4, ?5, ?6, CURRENT_TIMESTAMP, CURRENT_TIMESTAMP, ?7, ?8, ?9, "
    "?10)\n"
    "             ON CONFLICT(id) DO UPDATE SET title = excluded.title, content = excluded.content,"
    " parent_id = excluded.parent_id, cover_image = excluded.cover_image, cover_width = "
    "excluded.cover_width, created_at = excluded.created_at, updated_at = excluded.updated_at, "
    "access_count = excluded.access_count, last_accessed_at = excluded.last_accessed_at, "
    "edit_count = excluded.edit_count, is_favorite = excluded.is_favorite";

// A page below the renamed one keeps every column but its id, title and parent.
constexpr const char* kMoveChildPage =
    "INSERT INTO pages (id, title, content, parent_id, cover_image, cover_width, created_at, "
    "updated_at, access_count, last_accessed_at, edit_count, is_favorite)\n"
    "             SELECT ?1, ?2, content, ?3, cover_image, cover_width, created_at, updated_at, "
    "access_count, last_accessed_at, edit_count, is_favorite FROM pages WHERE id = ?4 AND true\n"
    "             ON CONFLICT(id) DO UPDATE SET title = excluded.title, content = excluded.content,"
    " parent_id = excluded.parent_id, cover_image = excluded.cover_image, cover_width = "
    "excluded.cover_width, created_at = excluded.created_at, updated_at = excluded.updated_at, "
    "access_count = excluded.access_count, last_accessed_at = excluded.last_accessed_at, "
    "edit_count = excluded.edit_count, is_favorite = excluded.is_favorite";

// Points the planner and the page's tags at the new id. The page row under `to` must exist
// first: tasks and events refer to it.
void repoint_links(const Connection& conn, const std::string& from, const std::string& to) {
  (void)conn.execute("UPDATE tasks SET page_id = ?1 WHERE page_id = ?2", {to, from});
  (void)conn.execute("UPDATE events SET page_id = ?1 WHERE page_id = ?2", {to, from});
  (void)conn.execute("UPDATE item_pages SET page_id = ?1 WHERE page_id = ?2", {to, from});
  (void)conn.execute(
      "UPDATE OR IGNORE item_tags SET item_id = ?1 WHERE item_id = ?2 AND item_type = 'page'",
      {to, from});
}

// False when the old row could not be removed; the caller then rolls the move back.
bool drop_old_page(const Connection& conn, const std::string& from) {
  (void)conn.execute("DELETE FROM item_tags WHERE item_id = ?1 AND item_type = 'page'", {from});
  if (!conn.execute("DELETE FROM pages WHERE id = ?1", {from})) return false;
  delete_page_fts_row(conn, from);
  return true;
}

// Moves one page row in one transaction, so a failure leaves it where it was.
void move_child_page(const Connection& conn, const std::string& from, const std::string& to) {
  auto tx = Transaction::begin(conn);
  if (!tx) return;
  auto moved = conn.execute(kMoveChildPage, {to, page_title_of(to), page_parent_of(to), from});
  if (!moved) return;
  repoint_links(conn, from, to);
  if (!drop_old_page(conn, from)) return;
  auto content = query_row_first_text(conn, "SELECT content FROM pages WHERE id = ?", {to});
  if (content) refresh_page_fts(conn, to, *content);
  (void)tx->commit();
}

void move_renamed_page(const Connection& conn, const std::string& from, const std::string& to) {
  auto tx = Transaction::begin(conn);
  if (!tx) return;
  auto row = query_page_full_row(conn, from);
  if (!row) {
    repoint_links(conn, from, to);
    (void)tx->commit();
    return;
  }
  auto written =
      conn.execute(kWriteRenamedPage, {to, page_title_of(to), row->content, page_parent_of(to),
                                       row->cover_image, row->cover_width, row->access_count,
                                       row->last_accessed_at, row->edit_count, row->is_favorite});
  if (!written) return;
  repoint_links(conn, from, to);
  if (!drop_old_page(conn, from)) return;
  refresh_page_fts(conn, to, row->content);
  (void)tx->commit();
}

}  // namespace

DbStatus rename_page_rows(const Connection& conn, const std::string& from, const std::string& to) {
  move_renamed_page(conn, from, to);
  auto below = query_list_strict(conn, "SELECT id FROM pages WHERE substr(id, 1, length(?1)) = ?1",
                                 {from + "/"}, [](Row& row) { return row.text(0); });
  if (!below) return below.error();
  for (const std::string& child : *below)
    move_child_page(conn, child, to + child.substr(from.size()));
  return {};
}

}  // namespace kestry::db
