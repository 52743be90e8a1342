// Prepared statements kept by their SQL text for the length of a pass that runs the same few
// statements many times (a replay applying thousands of entries): statements on tables with
// triggers cost more to prepare than to run.
//
//   StatementCache cache(conn);
//   auto changed = cache.execute("DELETE FROM tasks WHERE id = ?1", {id});
//
// Thread-safety: one cache per pass, on the pass's thread; it must not outlive its connection.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "db/connection.h"
#include "db/db_error.h"
#include "db/query.h"
#include "db/sql_value.h"
#include "db/statement.h"

namespace kestry::db {

class StatementCache {
 public:
  explicit StatementCache(const Connection& conn) : conn_(conn) {}
  StatementCache(const StatementCache&) = delete;
  StatementCache& operator=(const StatementCache&) = delete;

  const Connection& conn() const { return conn_; }

  // The statement, prepared at its first use.
  DbResult<Statement*> get(std::string_view sql);

  // As `Connection::execute`.
  DbResult<int64_t> execute(std::string_view sql, const Params& params = {});

  // As `query_row`.
  template <class F>
  DbResult<RowRecord<F>> query_row(std::string_view sql, const Params& params, F&& reader) {
    auto stmt = get(sql);
    if (!stmt) return stmt.error();
    return db::query_row(**stmt, params, std::forward<F>(reader));
  }

 private:
  const Connection& conn_;
  std::unordered_map<std::string, Statement> statements_;
};

}  // namespace kestry::db
