/*
 * Updates the opening counter and the favourite flag directly on `pages` rows. The single-page
 * functions run one statement each, while replacing the favourites clears and sets flags inside
 * one transaction.
 */
#include "db/page_marks.h"

#include "db/statement.h"
#include "db/transaction.h"

namespace kestry::db {

DbResult<int64_t> count_page_opening(const Connection& conn, const std::string& id) {
  // COALESCE lets a NULL counter become 1; NULL + 1 would stay NULL.
  return conn.execute(
      "UPDATE pages SET access_count = COALESCE(access_count, 0) + 1, last_accessed_at = "
      "CURRENT_TIMESTAMP WHERE id = ?1",
      {id});
}

DbResult<int64_t> set_page_favorite_flag(const Connection& conn, const std::string& id,
                                         bool is_favorite) {
  return conn.execute("UPDATE pages SET is_favorite = ?1 WHERE id = ?2", {is_favorite ? 1 : 0, id});
}

DbStatus replace_page_favorites(const Connection& conn, const std::vector<std::string>& ids) {
  auto tx = Transaction::begin(conn, TransactionMode::immediate);
  if (!tx) return tx.error();
  if (auto cleared = conn.execute("UPDATE pages SET is_favorite = 0"); !cleared)
    return cleared.error();
  auto mark = conn.prepare("UPDATE pages SET is_favorite = 1 WHERE id = ?1");
  if (!mark) return mark.error();
  for (const std::string& id : ids) {
    // An id that cannot be bound or updated is skipped, and the remaining ids are still marked
    // before the commit.
    if (!mark->bind({id})) continue;
    (void)mark->step();
  }
  return tx->commit();
}

}  // namespace kestry::db
