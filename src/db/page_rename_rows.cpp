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

// Points the planner, the page's tags and its record as unindexed at the new id. The page row
// under `to` must exist first: tasks and events refer to it.
DbStatus repoint_links(const Connection& conn, const std::string& from, const std::string& to) {
  for (const char* sql :
       {"UPDATE tasks SET page_id = ?1 WHERE page_id = ?2",
        "UPDATE events SET page_id = ?1 WHERE page_id = ?2",
        "UPDATE item_pages SET page_id = ?1 WHERE page_id = ?2",
        "UPDATE OR IGNORE item_tags SET item_id = ?1 WHERE item_id = ?2 AND item_type = 'page'",
        "UPDATE OR REPLACE _unindexed_pages SET page_id = ?1 WHERE page_id = ?2"}) {
    if (auto kept = execute_undoing_failure(conn, sql, {to, from}); !kept) return kept;
  }
  return {};
}

// False when the old row could not be removed (the caller then abandons the page's move); an
// error when SQLite ended the transaction meanwhile.
DbResult<bool> drop_old_page(const Connection& conn, const std::string& from) {
  if (auto kept = execute_undoing_failure(
          conn, "DELETE FROM item_tags WHERE item_id = ?1 AND item_type = 'page'", {from});
      !kept)
    return kept.error();
  if (!conn.execute("DELETE FROM pages WHERE id = ?1", {from})) {
    if (auto open = transaction_still_open(conn); !open) return open.error();
    return false;
  }
  delete_page_fts_row(conn, from);
  if (auto open = transaction_still_open(conn); !open) return open.error();
  return true;
}

// A page's unit whose essential write failed: its savepoint, left unreleased, undoes it; an
// error only when SQLite ended the transaction with the failure.
DbStatus abandon_unit(const Connection& conn) { return transaction_still_open(conn); }

DbStatus move_renamed_page(const Connection& conn, const std::string& from, const std::string& to) {
  auto unit = Savepoint::begin(conn);
  if (!unit) return unit.error();
  auto row = query_page_full_row(conn, from);
  if (!row) {
    if (auto open = transaction_still_open(conn); !open) return open;
    if (auto kept = repoint_links(conn, from, to); !kept) return kept;
    return unit->release();
  }
  auto written =
      conn.execute(kWriteRenamedPage, {to, page_title_of(to), row->content, page_parent_of(to),
                                       row->cover_image, row->cover_width, row->access_count,
                                       row->last_accessed_at, row->edit_count, row->is_favorite});
  if (!written) return abandon_unit(conn);
  if (auto kept = repoint_links(conn, from, to); !kept) return kept;
  auto dropped = drop_old_page(conn, from);
  if (!dropped) return dropped.error();
  if (!*dropped) return abandon_unit(conn);
  refresh_page_fts(conn, to, row->content);
  return unit->release();
}

DbStatus move_child_page(const Connection& conn, const std::string& from, const std::string& to) {
  auto unit = Savepoint::begin(conn);
  if (!unit) return unit.error();
  auto moved = conn.execute(kMoveChildPage, {to, page_title_of(to), page_parent_of(to), from});
  if (!moved) return abandon_unit(conn);
  if (auto kept = repoint_links(conn, from, to); !kept) return kept;
  auto dropped = drop_old_page(conn, from);
  if (!dropped) return dropped.error();
  if (!*dropped) return abandon_unit(conn);
  auto content = query_row_first_text(conn, "SELECT content FROM pages WHERE id = ?", {to});
  if (content) refresh_page_fts(conn, to, *content);
  return unit->release();
}

}  // namespace

DbStatus rename_page_rows(const Connection& conn, const std::string& from, const std::string& to) {
  if (auto moved = move_renamed_page(conn, from, to); !moved) return moved;
  auto below = query_list_strict(conn, "SELECT id FROM pages WHERE substr(id, 1, length(?1)) = ?1",
                                 {from + "/"}, [](Row& row) { return row.text(0); });
  if (!below) return below.error();
  for (const std::string& child : *below) {
    if (auto moved = move_child_page(conn, child, to + child.substr(from.size())); !moved)
      return moved;
  }
  return {};
}

}  // namespace kestry::db
