/*
 * Drives a prepared SQLite statement through bind, step and reset, and settles on destruction who
 * gets the handle. Errors are built from the connection that sqlite3_db_handle finds for the
 * statement, so a Statement needs no pointer to its connection.
 */
#include "db/statement.h"

#include <sqlite3.h>

namespace kestry::db {

void Statement::Finalizer::operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }

Statement::~Statement() {
  // A moved-from statement holds nothing. When the cache is gone, the unique_ptr's Finalizer still
  // ends the handle; release() keeps the two from both owning it.
  if (!stmt_) return;
  if (auto home = home_.lock()) home->give_back(stmt_.release());
}

int Statement::parameter_count() const { return sqlite3_bind_parameter_count(stmt_.get()); }

DbStatus Statement::bind(const Params& params) {
  // SQLite refuses to bind to a statement that is mid-run, and a reset alone keeps the old values.
  sqlite3_reset(stmt_.get());
  sqlite3_clear_bindings(stmt_.get());
  const int needed = parameter_count();
  int index = 0;
  for (const SqlValue& value : params) {
    if (index == needed) {
      ++index;  // a surplus value: binding stops here
      break;
    }
    ++index;
    int rc = SQLITE_OK;
    std::visit(
        [&](const auto& v) {
          using V = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<V, std::monostate>) {
            rc = sqlite3_bind_null(stmt_.get(), index);
          } else if constexpr (std::is_same_v<V, int64_t>) {
            rc = sqlite3_bind_int64(stmt_.get(), index, v);
          } else if constexpr (std::is_same_v<V, double>) {
            rc = sqlite3_bind_double(stmt_.get(), index, v);
          } else {
            // SQLITE_TRANSIENT has SQLite copy the text, so params need not outlive this call.
            rc = sqlite3_bind_text64(stmt_.get(), index, v.data(), v.size(), SQLITE_TRANSIENT,
                                     SQLITE_UTF8);
          }
        },
        value.storage());
    if (rc != SQLITE_OK) return DbError::from_handle(sqlite3_db_handle(stmt_.get()), rc);
  }
  if (index != needed) {
    return DbError::row(DbErrorKind::parameter_count,
                        "Wrong number of parameters passed to query. Got " + std::to_string(index) +
                            ", needed " + std::to_string(needed));
  }
  return {};
}

DbResult<bool> Statement::step() {
  const int rc = sqlite3_step(stmt_.get());
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  return DbError::from_handle(sqlite3_db_handle(stmt_.get()), rc);
}

void Statement::reset() { sqlite3_reset(stmt_.get()); }

}  // namespace kestry::db
