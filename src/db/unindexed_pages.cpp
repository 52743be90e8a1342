/*
 * Keeps a to-do table with one row per page and a random token, each function running one
 * statement on the connection it is given. The calls form a loop: take a page with
 * next_unindexed_page, ask still_unindexed before relying on the work, then remove the row with
 * finish_unindexed_page. The last two match page and token together, so a page marked again in
 * between stays on the list.
 */
#include "db/unindexed_pages.h"

#include "db/query.h"

namespace kestry::db {
namespace {

constexpr const char* kCreateRecord =
    "CREATE TABLE IF NOT EXISTS _unindexed_pages (\n"
    "    page_id TEXT PRIMARY KEY NOT NULL,\n"
    "    token INTEGER NOT NULL\n"
    ") WITHOUT ROWID";

// A random token, so that a row removed and made again for the page never repeats the one a
// running rebuild holds.
constexpr const char* kMark =
    "INSERT INTO _unindexed_pages (page_id, token) VALUES (?1, random())\n"
    "  ON CONFLICT(page_id) DO UPDATE SET token = excluded.token";

}  // namespace

DbStatus ensure_unindexed_page_record(const Connection& conn) {
  return conn.execute_batch(kCreateRecord);
}

DbStatus mark_page_unindexed(const Connection& conn, const std::string& page_id) {
  return status_of(conn.execute(kMark, {page_id}));
}

void clear_unindexed_page(const Connection& conn, const std::string& page_id) {
  (void)conn.execute("DELETE FROM _unindexed_pages WHERE page_id = ?1", {page_id});
}

bool any_unindexed_pages(const Connection& conn) {
  // No rows comes back as an error value, so an empty table and a failed read both give false
  // here; next_unindexed_page tells them apart.
  return static_cast<bool>(query_row_exists(conn, "SELECT 1 FROM _unindexed_pages LIMIT 1", {}));
}

DbResult<std::optional<UnindexedPage>> next_unindexed_page(const Connection& conn) {
  auto next = query_row(conn, "SELECT page_id, token FROM _unindexed_pages LIMIT 1", {},
                        [](Row& row) { return UnindexedPage{row.text(0), row.integer(1)}; });
  if (next) return std::optional<UnindexedPage>(std::move(*next));
  if (next.error().is_no_rows()) return std::optional<UnindexedPage>();
  return next.error();
}

DbResult<bool> still_unindexed(const Connection& conn, const UnindexedPage& page) {
  auto found =
      query_row_exists(conn, "SELECT 1 FROM _unindexed_pages WHERE page_id = ?1 AND token = ?2",
                       {page.page_id, page.token});
  if (found) return true;
  if (found.error().is_no_rows()) return false;
  return found.error();
}

DbStatus finish_unindexed_page(const Connection& conn, const UnindexedPage& page) {
  // With a row read under token 7 and marked again as 9, this matches nothing and still succeeds,
  // leaving 9 to be worked off.
  return status_of(conn.execute("DELETE FROM _unindexed_pages WHERE page_id = ?1 AND token = ?2",
                                {page.page_id, page.token}));
}

}  // namespace kestry::db
