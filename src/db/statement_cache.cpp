/*
 * Keeps one prepared statement per exact SQL text and runs it with fresh parameters each time.
 */
#include "db/statement_cache.h"

#include <utility>

namespace kestry::db {

DbResult<Statement*> StatementCache::get(std::string_view sql) {
  const std::string key(sql);
  if (auto at = statements_.find(key); at != statements_.end()) return &at->second;
  auto stmt = conn_.prepare(sql);
  if (!stmt) return stmt.error();
  // Pointers to unordered_map elements survive later insertions and rehashing, so those handed out
  // earlier stay valid.
  return &statements_.emplace(key, std::move(stmt).value()).first->second;
}

DbResult<int64_t> StatementCache::execute(std::string_view sql, const Params& params) {
  auto stmt = get(sql);
  if (!stmt) return stmt.error();
  Statement& s = **stmt;
  // Covers the error returns too, so a kept statement is not left mid-run.
  struct ResetOnReturn {
    Statement& s;
    ~ResetOnReturn() { s.reset(); }
  } reset_on_return{s};
  if (auto bound = s.bind(params); !bound) return bound.error();
  for (;;) {
    auto more = s.step();
    if (!more) return more.error();
    if (!*more) break;
  }
  return conn_.changes();
}

}  // namespace kestry::db
