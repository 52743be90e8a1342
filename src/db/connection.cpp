/*
 * Opens SQLite connections, runs SQL on them and turns SQLite's return codes into DbError.
 * `execute` is built on `prepare`, which takes a kept statement from the connection's cache before
 * it compiles a new one. SQLite's failures here go through `DbError::from_handle`, which also
 * feeds the counter that a live ReadOnlyRefusals has set for its thread.
 */
#include "db/connection.h"

#include <sqlite3.h>

#include "db/sqlite_memory.h"
#include "db/statement.h"

namespace kestry::db {

namespace {

thread_local int* t_read_only_refusals = nullptr;

}  // namespace

ReadOnlyRefusals::ReadOnlyRefusals() { t_read_only_refusals = &count_; }
ReadOnlyRefusals::~ReadOnlyRefusals() { t_read_only_refusals = nullptr; }

DbError DbError::from_handle(sqlite3* db, int rc) {
  // The low byte is the primary code, so extended codes count too: SQLITE_READONLY_DBMOVED, 1032,
  // gives 1032 & 0xff = 8, which is SQLITE_READONLY.
  if ((rc & 0xff) == SQLITE_READONLY && t_read_only_refusals != nullptr) ++*t_read_only_refusals;
  if (db == nullptr) return DbError::sqlite(rc & 0xff, rc, sqlite3_errstr(rc));
  return DbError::sqlite(rc & 0xff, sqlite3_extended_errcode(db), sqlite3_errmsg(db));
}

void Connection::Closer::operator()(sqlite3* db) const { sqlite3_close_v2(db); }

DbResult<Connection> Connection::open(const std::string& filename, int flags) {
  (void)install_sqlite_memory();
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(filename.c_str(), &raw, flags, nullptr);
  // Takes ownership before the check, because SQLite usually hands back a handle even when the
  // open fails, and that handle must still be closed.
  Connection conn(raw);
  if (rc != SQLITE_OK) return DbError::from_handle(raw, rc);
  sqlite3_db_config(raw, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
  return conn;
}

DbStatus Connection::execute_batch(std::string_view sql) const {
  // sqlite3_exec needs a terminating zero, which a string_view does not promise.
  const std::string text(sql);
  const int rc = sqlite3_exec(handle(), text.c_str(), nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return DbError::from_handle(handle(), rc);
  return {};
}

DbResult<int64_t> Connection::execute(std::string_view sql, const Params& params) const {
  auto stmt = prepare(sql);
  if (!stmt) return stmt.error();
  if (auto bound = stmt->bind(params); !bound) return bound.error();
  for (;;) {
    auto more = stmt->step();
    if (!more) return more.error();
    if (!*more) break;
  }
  return changes();
}

DbResult<Statement> Connection::prepare(std::string_view sql) const {
  if (sqlite3_stmt* kept = cache_->take(sql)) return Statement(kept, cache_);
  sqlite3_stmt* raw = nullptr;
  const int rc = sqlite3_prepare_v3(handle(), sql.data(), static_cast<int>(sql.size()),
                                    SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
  Statement stmt(raw, cache_);
  if (rc != SQLITE_OK) return DbError::from_handle(handle(), rc);
  // Blank or comment-only SQL compiles without error to a null statement.
  if (raw == nullptr) return DbError::sqlite(SQLITE_MISUSE, SQLITE_MISUSE, "Empty SQL statement");
  return stmt;
}

int64_t Connection::changes() const { return sqlite3_changes64(handle()); }

bool Connection::in_transaction() const { return sqlite3_get_autocommit(handle()) == 0; }

}  // namespace kestry::db
