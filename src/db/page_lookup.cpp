/*
 * Resolves a loosely given name with a single query that tries exact, path-ending and substring
 * matches together and takes one row. The overload given a workspace opens a connection and hands
 * over to the other.
 */
#include "db/page_lookup.h"

#include "common/unicode.h"
#include "db/query.h"
#include "db/workspace_db.h"

namespace kestry::db {

std::optional<std::pair<std::string, std::string>> find_page_by_id_or_title(
    const std::optional<std::string>& workspace, const std::string& name) {
  auto conn = open_workspace_db(workspace);
  if (!conn) return std::nullopt;
  return find_page_by_id_or_title(*conn, name);
}

std::optional<std::pair<std::string, std::string>> find_page_by_id_or_title(
    const Connection& conn, const std::string& name) {
  std::string q = name;
  if (q.size() >= 3 && q.compare(q.size() - 3, 3, ".md") == 0) q.resize(q.size() - 3);
  // "Plan.md" is searched as "Plan", giving the patterns "%/Plan", "%Plan%" and "%plan%". The
  // leading slash in the first keeps "Work/MyPlan" from matching as a path ending.
  const std::string p1 = "%/" + q;
  const std::string p2 = "%" + q + "%";
  const std::string p3 = "%" + to_lower_full(q) + "%";
  auto page = query_row_text_pair(conn,
                                  "SELECT id, content FROM pages WHERE id = ?1 OR title = ?2 "
                                  "OR id LIKE ?3 OR id LIKE ?4 COLLATE NOCASE "
                                  "OR LOWER(id) LIKE LOWER(?5) OR LOWER(title) LIKE LOWER(?6) "
                                  "LIMIT 1",
                                  {q, q, p1, p2, p3, p3});
  if (!page) return std::nullopt;
  return *page;
}

}  // namespace kestry::db
