/*
 * Gives transactions and savepoints an owner that undoes them when it is destroyed without a
 * successful commit or release. The helpers run single statements on top of this, and differ in
 * whether they pass on the statement's error or only the loss of the surrounding transaction. Both
 * rest on the connection's own transaction state, since SQLite can end a transaction by itself.
 * Savepoint names are reused, so nested units must end in reverse order of their beginning.
 */
#include "db/transaction.h"

#include <sqlite3.h>

namespace kestry::db {
namespace {

// Every savepoint has this name: a rollback or release names the innermost one.
constexpr const char* kSavepointName = "kestry_unit";

}  // namespace

// The savepoint of a transaction begun inside another.
constexpr const char* kNestedName = "kestry_nested";

DbResult<Transaction> Transaction::begin(const Connection& conn, TransactionMode mode) {
  // Inside a transaction the mode is ignored: a savepoint takes no write lock, even when immediate
  // was asked for.
  const bool nested = conn.in_transaction();
  auto begun = conn.execute_batch(nested ? std::string("SAVEPOINT ") + kNestedName
                                         : std::string(mode == TransactionMode::immediate
                                                           ? "BEGIN IMMEDIATE"
                                                           : "BEGIN"));
  if (!begun) return begun.error();
  return Transaction(conn, nested);
}

DbStatus transaction_still_open(const Connection& conn) {
  if (!conn.in_transaction()) {
    return DbError::sqlite(SQLITE_ABORT, SQLITE_ABORT,
                           "The transaction was rolled back by SQLite");
  }
  return {};
}

DbStatus execute_best_effort(const Connection& conn, std::string_view sql, const Params& params) {
  (void)conn.execute(sql, params);
  return transaction_still_open(conn);
}

DbStatus execute_undoing_failure(const Connection& conn, std::string_view sql,
                                 const Params& params) {
  auto unit = Savepoint::begin(conn);
  if (!unit) return unit.error();
  if (conn.execute(sql, params)) return unit->release();
  // This check runs before the savepoint's destructor, so it sees the state the failed statement
  // left behind.
  return transaction_still_open(conn);  // the savepoint undoes the statement as it goes
}

DbStatus execute_on_its_own(const Connection& conn, std::string_view sql, const Params& params) {
  // Outside a transaction SQLite already makes a single statement atomic, so no savepoint is
  // needed.
  if (!conn.in_transaction()) {
    auto done = conn.execute(sql, params);
    if (!done) return done.error();
    return {};
  }
  auto unit = Savepoint::begin(conn);
  if (!unit) return unit.error();
  auto done = conn.execute(sql, params);
  if (!done) return done.error();  // the savepoint rolls the statement back
  return unit->release();
}

Transaction::~Transaction() {
  if (!open_ || !conn_->in_transaction()) return;
  // ROLLBACK TO undoes the changes but leaves the savepoint in place, so RELEASE must follow to
  // remove it. A plain ROLLBACK here would throw away the outer transaction's work too.
  if (nested_) {
    (void)conn_->execute_batch(std::string("ROLLBACK TO ") + kNestedName + "; RELEASE " +
                               kNestedName);
  } else {
    (void)conn_->execute_batch("ROLLBACK");
  }
}

DbResult<Savepoint> Savepoint::begin(const Connection& conn) {
  auto begun = conn.execute_batch(std::string("SAVEPOINT ") + kSavepointName);
  if (!begun) return begun.error();
  return Savepoint(conn);
}

Savepoint::~Savepoint() {
  // A transaction SQLite ended has taken its savepoints with it.
  if (!open_ || !conn_->in_transaction()) return;
  (void)conn_->execute_batch(std::string("ROLLBACK TO ") + kSavepointName + "; RELEASE " +
                             kSavepointName);
}

DbStatus Savepoint::release() {
  if (!open_) return DbError::sqlite(SQLITE_MISUSE, SQLITE_MISUSE, "Savepoint already ended");
  if (auto still_open = transaction_still_open(*conn_); !still_open) {
    open_ = false;
    return still_open;
  }
  // When this savepoint itself began the transaction, releasing it commits, so it can fail as a
  // COMMIT does.
  auto released = conn_->execute_batch(std::string("RELEASE ") + kSavepointName);
  if (!released) return released;  // still open: the destructor rolls it back
  open_ = false;
  return {};
}

DbStatus Transaction::commit() {
  if (!open_) return DbError::sqlite(SQLITE_MISUSE, SQLITE_MISUSE, "Transaction already ended");
  if (!conn_->in_transaction()) {
    open_ = false;
    return DbError::sqlite(SQLITE_ABORT, SQLITE_ABORT,
                           "The transaction was rolled back by SQLite before it could commit");
  }
  // After a failure such as a busy database `open_` stays true, so the caller may call commit
  // again while the transaction stands.
  auto committed =
      conn_->execute_batch(nested_ ? std::string("RELEASE ") + kNestedName : std::string("COMMIT"));
  if (!committed) return committed;  // still open: the destructor rolls it back
  open_ = false;
  return {};
}

}  // namespace kestry::db
