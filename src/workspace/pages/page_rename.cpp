#include "workspace/pages/page_commands.h"

#include <filesystem>
#include <mutex>
#include <system_error>

#include "common/path_presence.h"
#include "db/local_op_log.h"
#include "db/page_fts.h"
#include "db/page_id.h"
#include "db/page_rows.h"
#include "db/query.h"
#include "db/transaction.h"
#include "db/vault_persist.h"
#include "db/workspace_db.h"
#include "workspace/pages/page_workspace.h"
#include "workspace/path_guard.h"

namespace kestry::workspace::pages {
namespace {

namespace fs = std::filesystem;

// The row under the new id, upserted: should a row be there already (a rename that only changes
// letter case on a file system that ignores case), it takes the moved values and keeps its
// tasks and links, which a replace would have cut loose.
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

// Both paths name one existing file or folder (a change of letter case on a file system that
// ignores case).
bool same_existing_entry(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  return entry_exists(a) && entry_exists(b) && fs::equivalent(a, b, ec) && !ec;
}

void move_entry(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::create_directories(to.parent_path(), ec);
  fs::rename(from, to, ec);
}

// Points the planner and the page's tags at the new id. The page row under `to` must exist
// first: tasks and events refer to it.
void repoint_links(const db::Connection& conn, const std::string& from, const std::string& to) {
  (void)conn.execute("UPDATE tasks SET page_id = ?1 WHERE page_id = ?2", {to, from});
  (void)conn.execute("UPDATE events SET page_id = ?1 WHERE page_id = ?2", {to, from});
  (void)conn.execute("UPDATE item_pages SET page_id = ?1 WHERE page_id = ?2", {to, from});
  (void)conn.execute(
      "UPDATE OR IGNORE item_tags SET item_id = ?1 WHERE item_id = ?2 AND item_type = 'page'",
      {to, from});
}

// False when the old row could not be removed; the caller then rolls the move back.
bool drop_old_page(const db::Connection& conn, const std::string& from) {
  (void)conn.execute("DELETE FROM item_tags WHERE item_id = ?1 AND item_type = 'page'", {from});
  if (!conn.execute("DELETE FROM pages WHERE id = ?1", {from})) return false;
  db::delete_page_fts_row(conn, from);
  return true;
}

// Moves one page row in one transaction, so a failure leaves it where it was.
void move_page(const db::Connection& conn, const std::string& from, const std::string& to) {
  auto tx = db::Transaction::begin(conn);
  if (!tx) return;
  auto moved = conn.execute(kMoveChildPage, {to, db::page_title_of(to), db::page_parent_of(to),
                                             from});
  if (!moved) return;
  repoint_links(conn, from, to);
  if (!drop_old_page(conn, from)) return;
  auto content = db::query_row_first_text(conn, "SELECT content FROM pages WHERE id = ?", {to});
  if (content) db::refresh_page_fts(conn, to, *content);
  (void)tx->commit();
}

void move_renamed_page(const db::Connection& conn, const std::string& from, const std::string& to) {
  auto tx = db::Transaction::begin(conn);
  if (!tx) return;
  auto row = db::query_page_full_row(conn, from);
  if (!row) {
    repoint_links(conn, from, to);
    (void)tx->commit();
    return;
  }
  auto written = conn.execute(
      kWriteRenamedPage, {to, db::page_title_of(to), row->content, db::page_parent_of(to),
                          row->cover_image, row->cover_width, row->access_count,
                          row->last_accessed_at, row->edit_count, row->is_favorite});
  if (!written) return;
  repoint_links(conn, from, to);
  if (!drop_old_page(conn, from)) return;
  db::refresh_page_fts(conn, to, row->content);
  (void)tx->commit();
}

}  // namespace

Status rename_page(platform::Shell& shell, const std::string& old_relative_path,
                   const std::string& new_relative_path) {
  auto root = page_workspace(shell);
  if (!root) return root.error();

  std::lock_guard lock(db::workspace_write_lock());
  const std::string from = db::strip_md_suffixes(old_relative_path);
  const std::string to = db::strip_md_suffixes(new_relative_path);
  if (db::is_data_folder_page_id(from) || db::is_data_folder_page_id(to))
    return fail(db::kDataFolderPageMessage);
  if (db::names_workspace_root(from) || db::names_workspace_root(to))
    return fail(kRootPageMessage);
  if (to.starts_with(from + "/")) return fail(kMoveIntoItselfMessage);

  fs::path paths[5];
  const std::string relative[5] = {from, to, from + ".md", to + ".md", from + ".md.md"};
  for (int i = 0; i < 5; ++i) {
    auto guarded = resolve_vault_path(*root, relative[i]);
    if (!guarded) return guarded.error();
    paths[i] = std::move(*guarded);
  }
  const auto& [old_folder, new_folder, old_file, new_file, stray_file] = paths;

  auto conn = db::open_workspace_db(*root);
  if (!conn) return fail(conn.message());
  if (from == to) return {};

  if (!same_existing_entry(old_file, new_file) && !same_existing_entry(old_folder, new_folder)) {
    if (is_existing_directory(new_folder) || entry_exists(new_file))
      return fail("An item named '" + to + "' already exists in this directory");
    if (db::query_row_exists(*conn, "SELECT 1 FROM pages WHERE id = ? LIMIT 1", {to}))
      return fail("A page named '" + to + "' already exists in this directory");
  }

  if (is_existing_directory(old_folder)) move_entry(old_folder, new_folder);
  if (entry_exists(old_file)) move_entry(old_file, new_file);
  std::error_code ignored;
  if (entry_exists(stray_file)) fs::remove(stray_file, ignored);

  move_renamed_page(*conn, from, to);

  auto below = db::query_list_strict(
      *conn, "SELECT id FROM pages WHERE substr(id, 1, length(?1)) = ?1", {from + "/"},
      [](db::Row& row) { return row.text(0); });
  if (!below) return fail(below.message());
  for (const std::string& child : *below) move_page(*conn, child, to + child.substr(from.size()));

  (void)db::record_local_op(*root, *conn, db::RenameNoteOrFolderOp{from, to});
  db::mark_vault_dirty();
  return {};
}

}  // namespace kestry::workspace::pages
