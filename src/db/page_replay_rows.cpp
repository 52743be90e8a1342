/*
 * Carries page data across a replay that deletes page rows and builds them again.
 * keep_pages_before_replay has to run first, because it fills the two temporary tables that the
 * restore and finish steps read. reset_replayed_pages then clears the ground,
 * restore_page_before_replay fills ids still empty once the operations are applied, and
 * finish_page_replay comes last, since it compares old with new and then drops the tables.
 */
#include "db/page_replay_rows.h"

#include <algorithm>

#include "db/page_fts.h"
#include "db/query.h"
#include "db/sync_bookkeeping.h"

namespace kestry::db {
namespace {

// The page columns that operations write; every other column is the page's own and stays.
constexpr const char* kReplayedColumns[] = {"id",          "title",       "parent_id", "content",
                                            "cover_image", "cover_width", "updated_at"};

// Reads the column names from the live schema and takes out the replayed ones, so a column added
// to `pages` later is carried over without a change here.
std::vector<std::string> own_page_columns(const Connection& conn) {
  std::vector<std::string> own;
  for (auto& name : query_text_list(conn, "SELECT name FROM pragma_table_info('pages')", {})) {
    if (std::find(std::begin(kReplayedColumns), std::end(kReplayedColumns), name) ==
        std::end(kReplayedColumns))
      own.push_back(std::move(name));
  }
  return own;
}

// With {"created_at", "edit_count"} and "b." this gives "b.created_at, b.edit_count"; no names
// give an empty string.
std::string joined(const std::vector<std::string>& names, const std::string& prefix) {
  std::string out;
  for (const auto& name : names) out += (out.empty() ? "" : ", ") + prefix + name;
  return out;
}

}  // namespace

DbStatus keep_pages_before_replay(const Connection& conn) {
  // The drops come first because a table left by an earlier replay on this connection would make
  // CREATE fail. Copying with SELECT * keeps the column order of `pages`, on which the restore
  // relies.
  return conn.execute_batch(
      "DROP TABLE IF EXISTS temp.replay_pages_before;\n"
      "DROP TABLE IF EXISTS temp.replay_links_before;\n"
      "CREATE TEMP TABLE replay_pages_before AS SELECT * FROM pages;\n"
      "CREATE TEMP TABLE replay_links_before AS\n"
      "  SELECT 'task' AS kind, id, page_id FROM tasks WHERE page_id IS NOT NULL\n"
      "  UNION ALL SELECT 'event', id, page_id FROM events WHERE page_id IS NOT NULL;");
}

std::vector<std::string> page_ids(const Connection& conn) {
  return query_text_list(conn, "SELECT id FROM pages", {});
}

DbStatus reset_replayed_pages(const Connection& conn, const std::vector<std::string>& ids) {
  for (const std::string& id : ids) {
    if (auto done = conn.execute("DELETE FROM pages WHERE id = ?1", {id}); !done)
      return done.error();
  }
  // Runs after the deletes, because search rows are matched against the pages that are left.
  // Shadows and renames go entirely, but only the page-related entries of the state table do.
  return conn.execute_batch(
      "DELETE FROM pages_fts WHERE id NOT IN (SELECT id FROM pages);\n"
      "DELETE FROM _note_shadows;\n"
      "DELETE FROM _sync_renames;\n"
      "DELETE FROM _sync_hlc_state WHERE entity_type IN ('note', 'folder') OR\n"
      "  (entity_type = '" +
      std::string(kPagesClearedType) + "' AND entity_id = '" + kPagesClearedId + "');");
}

DbStatus restore_page_before_replay(const Connection& conn, const std::string& id) {
  // The columns are matched by position, not by name. NOT EXISTS lets a page that the replay wrote
  // win over the kept one.
  auto put = conn.execute(
      "INSERT INTO pages SELECT * FROM temp.replay_pages_before WHERE id = ?1\n"
      "  AND NOT EXISTS (SELECT 1 FROM pages WHERE id = ?1)",
      {id});
  if (!put) return put.error();
  // No row was inserted, so the id is taken or was never kept, and its search row needs no
  // refresh.
  if (*put == 0) return {};
  auto content = query_row_first_text(conn, "SELECT content FROM pages WHERE id = ?1", {id});
  if (!content) return content.error();
  return refresh_page_fts_checked(conn, id, *content);
}

DbStatus finish_page_replay(const Connection& conn, SyncApplyReport& report) {
  const std::vector<std::string> own = own_page_columns(conn);
  std::string sql;
  // Without a column the statement would read "SET () = (SELECT ...)", which is no valid SQL. Its
  // WHERE spares pages that have no kept row, whose columns the subquery would otherwise set to
  // NULL.
  if (!own.empty()) {
    sql += "UPDATE pages SET (" + joined(own, "") + ") = (SELECT " + joined(own, "b.") +
           " FROM temp.replay_pages_before b WHERE b.id = pages.id)\n"
           "  WHERE id IN (SELECT id FROM temp.replay_pages_before);\n";
  }
  // IS also treats two NULL contents as equal. A link is put back only where page_id is NULL, so
  // one set meanwhile stays, and only if its page exists: a task kept with "a/b" remains unlinked
  // when "a/b" is gone.
  sql +=
      "UPDATE pages SET updated_at = (SELECT b.updated_at FROM temp.replay_pages_before b\n"
      "    WHERE b.id = pages.id)\n"
      "  WHERE EXISTS (SELECT 1 FROM temp.replay_pages_before b WHERE b.id = pages.id\n"
      "    AND b.content IS pages.content);\n"
      "UPDATE tasks SET page_id = (SELECT l.page_id FROM temp.replay_links_before l\n"
      "    WHERE l.kind = 'task' AND l.id = tasks.id)\n"
      "  WHERE page_id IS NULL AND EXISTS (SELECT 1 FROM temp.replay_links_before l\n"
      "    JOIN pages p ON p.id = l.page_id WHERE l.kind = 'task' AND l.id = tasks.id);\n"
      "UPDATE events SET page_id = (SELECT l.page_id FROM temp.replay_links_before l\n"
      "    WHERE l.kind = 'event' AND l.id = events.id)\n"
      "  WHERE page_id IS NULL AND EXISTS (SELECT 1 FROM temp.replay_links_before l\n"
      "    JOIN pages p ON p.id = l.page_id WHERE l.kind = 'event' AND l.id = events.id);\n"
      "DELETE FROM pages_fts WHERE id NOT IN (SELECT id FROM pages);\n";
  if (auto done = conn.execute_batch(sql); !done) return done;

  // Lists new pages and those with other content; a page with only a new title is not among them.
  for (auto& id : query_text_list(
           conn,
           "SELECT p.id FROM pages p LEFT JOIN temp.replay_pages_before b ON b.id = p.id\n"
           "  WHERE b.id IS NULL OR b.content IS NOT p.content ORDER BY p.id",
           {})) {
    if (std::find(report.modified_notes.begin(), report.modified_notes.end(), id) ==
        report.modified_notes.end())
      report.modified_notes.push_back(std::move(id));
  }
  // Looks both ways, for ids added and ids gone; a failing query counts as no change.
  const bool tree_changed =
      query_row_exists(conn,
                       "SELECT 1 FROM pages WHERE id NOT IN (SELECT id FROM "
                       "temp.replay_pages_before) UNION ALL SELECT 1 FROM "
                       "temp.replay_pages_before WHERE id NOT IN (SELECT id FROM pages) LIMIT 1",
                       {})
          .ok();
  report.tree_changed = report.tree_changed || tree_changed;
  return conn.execute_batch(
      "DROP TABLE IF EXISTS temp.replay_pages_before;\n"
      "DROP TABLE IF EXISTS temp.replay_links_before;");
}

}  // namespace kestry::db
