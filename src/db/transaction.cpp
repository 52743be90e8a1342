#include "db/transaction.h"

#include <sqlite3.h>

namespace kestry::db {

DbResult<Transaction> Transaction::begin(const Connection& conn, TransactionMode mode) {
  auto begun = conn.execute_batch(mode == TransactionMode::immediate ? "BEGIN IMMEDIATE" : "BEGIN");
  if (!begun) return begun.error();
  return Transaction(conn);
}

DbStatus execute_best_effort(const Connection& conn, std::string_view sql, const Params& params) {
  (void)conn.execute(sql, params);
  if (!conn.in_transaction()) {
    return DbError::sqlite(SQLITE_ABORT, SQLITE_ABORT,
                           "The transaction was rolled back by SQLite");
  }
  return {};
}

Transaction::~Transaction() {
  if (open_ && conn_->in_transaction()) (void)conn_->execute_batch("ROLLBACK");
}

DbStatus Transaction::commit() {
  if (!open_) return DbError::sqlite(SQLITE_MISUSE, SQLITE_MISUSE, "Transaction already ended");
  if (!conn_->in_transaction()) {
    open_ = false;
    return DbError::sqlite(SQLITE_ABORT, SQLITE_ABORT,
                           "The transaction was rolled back by SQLite before it could commit");
  }
  auto committed = conn_->execute_batch("COMMIT");
  if (!committed) return committed;  // still open: the destructor rolls it back
  open_ = false;
  return {};
}

}  // namespace kestry::db
