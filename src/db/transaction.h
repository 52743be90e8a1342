// A transaction that rolls back unless it is committed.
//
//   auto tx = Transaction::begin(conn, TransactionMode::immediate);
//   if (!tx) return tx.error();
//   ... writes ...
//   return tx->commit();
//
// SQLite ends a transaction by itself after some errors (disk full, I/O); `commit` then fails
// instead of committing nothing, so a caller never mistakes the lost work for success.
#pragma once

#include "db/connection.h"
#include "db/db_error.h"

namespace kestry::db {

enum class TransactionMode { deferred, immediate };

// Runs a statement whose own failure the caller accepts (derived data such as the full-text
// index) inside a transaction; answers an error only when SQLite ended the transaction with
// that failure, so later writes cannot run outside it unnoticed.
DbStatus execute_best_effort(const Connection& conn, std::string_view sql,
                             const Params& params = {});

class Transaction {
 public:
  static DbResult<Transaction> begin(const Connection& conn,
                                     TransactionMode mode = TransactionMode::deferred);

  Transaction(Transaction&& other) noexcept : conn_(other.conn_), open_(other.open_) {
    other.open_ = false;
  }
  Transaction& operator=(Transaction&&) = delete;
  Transaction(const Transaction&) = delete;
  ~Transaction();

  DbStatus commit();

 private:
  explicit Transaction(const Connection& conn) : conn_(&conn), open_(true) {}
  const Connection* conn_;
  bool open_;
};

}  // namespace kestry::db
