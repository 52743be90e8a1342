/*
 * Statements move between this map and the caller: `take` hands one over and forgets it, so two
 * users never share one, and the destructor finalizes only those given back.
 */
#include "db/kept_statements.h"

#include <sqlite3.h>

namespace kestry::db {

KeptStatements::~KeptStatements() {
  for (auto& [sql, stmt] : kept_) sqlite3_finalize(stmt);
}

sqlite3_stmt* KeptStatements::take(std::string_view sql) {
  const auto found = kept_.find(sql);
  if (found == kept_.end()) return nullptr;
  sqlite3_stmt* stmt = found->second;
  kept_.erase(found);
  return stmt;
}

void KeptStatements::give_back(sqlite3_stmt* stmt) {
  sqlite3_reset(stmt);
  sqlite3_clear_bindings(stmt);
  const char* sql = sqlite3_sql(stmt);
  // `try_emplace` fails when a second statement for the same text was prepared while the first was
  // out; the later one to return is finalized.
  if (sql == nullptr || kept_.size() >= kMaxKept || !kept_.try_emplace(sql, stmt).second) {
    sqlite3_finalize(stmt);
  }
}

}  // namespace kestry::db
