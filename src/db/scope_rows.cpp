#include "db/scope_rows.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include "db/query.h"
#include "db/statement.h"
#include "db/transaction.h"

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
  // Ids and titles are read from the ranking index and parents from the parent index, never
  // from the pages' rows: those carry every page's content, and reading them through took most
  // of a large workspace's scope tree. Both reads see one snapshot.
  auto snapshot = Transaction::begin(conn, TransactionMode::deferred);
  if (!snapshot) return snapshot.error();
  // By rowid; no value: a parent that cannot be read, which leaves its page out.
  std::unordered_map<int64_t, std::optional<std::string>> parents;
  auto parent_rows = conn.prepare("SELECT rowid, parent_id FROM pages WHERE parent_id IS NOT NULL");
  if (!parent_rows) return parent_rows.error();
  auto read_parents = step_rows_while(*parent_rows, [&](Row& row) {
    const int64_t rowid = row.integer(0);
    auto parent = row.optional_text(1);
    parents.emplace(rowid, row.failed() ? std::nullopt : std::move(parent));
    return true;
  });
  if (!read_parents) return read_parents.error();

  struct Keyed {
    int64_t rowid;
    ScopePageRow page;
  };
  std::vector<Keyed> keyed;
  auto page_rows = conn.prepare("SELECT rowid, id, title FROM pages");
  if (!page_rows) return page_rows.error();
  auto read_pages = step_rows_while(*page_rows, [&](Row& row) {
    Keyed next{row.integer(0), {row.text(1), std::nullopt, row.text(2)}};
    if (row.failed()) return true;
    if (auto parent = parents.find(next.rowid); parent != parents.end()) {
      if (!parent->second) return true;
      next.page.parent_id = std::move(parent->second);
    }
    keyed.push_back(std::move(next));
    return true;
  });
  if (!read_pages) return read_pages.error();
  // Title order, as ORDER BY title gives it over the table: byte order, ties in rowid order.
  std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
    if (int order = a.page.title.compare(b.page.title); order != 0) return order < 0;
    return a.rowid < b.rowid;
  });
  std::vector<ScopePageRow> pages;
  pages.reserve(keyed.size());
  for (auto& entry : keyed) pages.push_back(std::move(entry.page));
  return pages;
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
