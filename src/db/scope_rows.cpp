#include "db/scope_rows.h"

#include "db/query.h"
#include "db/statement.h"

namespace kestry::db {
namespace {

template <class F>
DbResult<std::vector<RowRecord<F>>> list_started(const Connection& conn, std::string_view sql,
                                                 const Params& params, F&& reader) {
  auto stmt = conn.prepare(sql);
  if (!stmt) return stmt.error();
  if (auto bound = stmt->bind(params); !bound) return bound.error();
  if (auto first = stmt->step(); !first) return first.error();
  return query_list_skipping(*stmt, params, std::forward<F>(reader));
}

}  // namespace

DbResult<std::vector<ScopePageRow>> list_scope_pages(const Connection& conn) {
  return list_started(conn, "SELECT id, parent_id, title FROM pages ORDER BY title ASC", {},
                      [](Row& row) {
                        ScopePageRow page;
                        page.id = row.text(0);
                        page.parent_id = row.optional_text(1);
                        page.title = row.text(2);
                        return page;
                      });
}

DbResult<std::vector<ScopeNode>> query_scoped_context(const Connection& conn,
                                                      const std::optional<std::string>& scope) {
  return list_started(
      conn,
      "WITH RECURSIVE SubTree AS (SELECT id FROM pages WHERE id = ?1 UNION SELECT p.id FROM "
      "pages p JOIN SubTree st ON p.parent_id = st.id) SELECT p.id, p.title, 'page' AS "
      "node_type, p.content FROM pages p WHERE (?1 IS NULL OR p.id IN (SELECT id FROM SubTree)) "
      "ORDER BY p.title ASC",
      {scope}, [](Row& row) {
        ScopeNode node;
        node.id = row.text(0);
        node.title = row.text(1);
        node.content = row.text(3);
        return node;
      });
}

}  // namespace kestry::db
