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

constexpr const char* kScopeWalk =
    "WITH RECURSIVE SubTree AS (SELECT id FROM pages WHERE id = ?1 UNION SELECT p.id FROM "
    "pages p JOIN SubTree st ON p.parent_id = st.id) ";
constexpr const char* kScopeOrder =
    " WHERE (?1 IS NULL OR p.id IN (SELECT id FROM SubTree)) ORDER BY p.title ASC";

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
      std::string(kScopeWalk) +
          "SELECT p.id, p.title, 'page' AS node_type, p.content FROM pages p" + kScopeOrder,
      {scope}, [](Row& row) {
        ScopeNode node;
        node.id = row.text(0);
        node.title = row.text(1);
        node.content = row.text(3);
        return node;
      });
}

DbResult<std::vector<ScopeNode>> query_scoped_context_heads(const Connection& conn,
                                                            const std::optional<std::string>& scope,
                                                            std::size_t count) {
  // The sort carries no content: the whole walk's content would be sorted to keep a few.
  // The sorted statement stays open while the kept pages are read, so both see one snapshot.
  auto stmt = conn.prepare(std::string(kScopeWalk) +
                           "SELECT p.id, p.title, 'page' AS node_type, p.rowid FROM pages p" +
                           kScopeOrder);
  if (!stmt) return stmt.error();
  if (auto bound = stmt->bind({scope}); !bound) return bound.error();
  auto content = conn.prepare("SELECT content FROM pages WHERE rowid = ?1");
  std::vector<ScopeNode> nodes;
  if (count == 0) return nodes;
  auto walked = step_rows_while(*stmt, [&](Row& row) {
    ScopeNode node;
    node.id = row.text(0);
    node.title = row.text(1);
    const std::int64_t rowid = row.integer(3);
    if (row.failed() || !content) return true;
    auto text = query_row(*content, {rowid}, [](Row& r) { return r.text(0); });
    if (!text) return true;
    node.content = std::move(*text);
    nodes.push_back(std::move(node));
    return nodes.size() < count;
  });
  if (!walked) return walked.error();
  return nodes;
}

}  // namespace kestry::db
