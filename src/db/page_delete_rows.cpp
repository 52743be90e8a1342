/*
 * Clears a deleted page's subtree by running a fixed list of deletes and updates in order. Each
 * statement is built around the same condition and bound to the same two values, so the tables
 * agree on which pages lie below the deleted one.
 */
#include "db/page_delete_rows.h"

#include <string_view>

#include "db/sql_value.h"
#include "db/transaction.h"

namespace kestry::db {
namespace {

// The page and everything below it, as a condition on `column`: equal to ?1, or starting with
// ?2 (the id and "/").
std::string subtree_condition(std::string_view column) {
  const std::string c(column);
  // For the id "a/b", ?2 is "a/b/": "a/b/c" matches and "a/bc" does not. LIKE would read "_" in an
  // id as a wildcard.
  return "(" + c + " = ?1 OR substr(" + c + ", 1, length(?2)) = ?2)";
}

}  // namespace

DbStatus delete_page_subtree_rows(const Connection& conn, const std::string& id) {
  const Params below = {id, id + "/"};
  for (const std::string& sql :
       {"DELETE FROM pages WHERE " + subtree_condition("id"),
        "DELETE FROM pages_fts WHERE " + subtree_condition("id"),
        "UPDATE tasks SET page_id = NULL WHERE " + subtree_condition("page_id"),
        "UPDATE events SET page_id = NULL WHERE " + subtree_condition("page_id"),
        "DELETE FROM item_pages WHERE " + subtree_condition("page_id"),
        "DELETE FROM item_tags WHERE item_type = 'page' AND " + subtree_condition("item_id"),
        "DELETE FROM _note_shadows WHERE " + subtree_condition("relative_path")}) {
    if (auto kept = execute_undoing_failure(conn, sql, below); !kept) return kept;
  }
  return {};
}

}  // namespace kestry::db
