// A transaction that rolls back unless it is committed.
//
//   auto tx = Transaction::begin(conn);
//   if (!tx) return tx.error();
//   ... writes ...
//   return tx->commit();
//
// SQLite ends a transaction by itself after some errors (disk full, I/O, busy, out of memory);
// `commit` then fails instead of committing nothing, so a caller never mistakes the lost work
// for success.
//
// A transaction is immediate unless asked otherwise: it takes the write lock when it begins,
// waiting out the busy timeout there, before the caller has changed anything on disk. A
// deferred transaction that writes asks for the lock only at its first write, and when another
// connection has committed since its snapshot began (even the host's own checkpoint), SQLite
// answers SQLITE_BUSY at once, half-way through the caller's work. Deferred is for readers
// that want one snapshot.
//
// A transaction begun inside another is a savepoint of it: its commit keeps its changes in the
// outer one, which alone commits them (a pass of several writers can run as one transaction).
//
// Inside a transaction, a `Savepoint` makes a unit of work that is undone on its own: a write
// whose failure the caller accepts leaves the rest of the transaction standing.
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

// After a failure the caller accepts: an error when SQLite ended the transaction with it.
DbStatus transaction_still_open(const Connection& conn);

// As `execute_best_effort`, with the statement in a savepoint of its own, so that a failing
// statement leaves nothing of what it had changed before it failed (a trigger's RAISE(FAIL) or
// an OR FAIL conflict would keep those rows).
DbStatus execute_undoing_failure(const Connection& conn, std::string_view sql,
                                 const Params& params = {});

// One statement that, inside a transaction, undoes only itself when it fails and answers its
// error (outside one it simply runs): for a write whose failure the caller may accept or not.
DbStatus execute_on_its_own(const Connection& conn, std::string_view sql,
                            const Params& params = {});

class Transaction {
 public:
  static DbResult<Transaction> begin(const Connection& conn,
                                     TransactionMode mode = TransactionMode::immediate);

  Transaction(Transaction&& other) noexcept
      : conn_(other.conn_), open_(other.open_), nested_(other.nested_) {
    other.open_ = false;
  }
  Transaction& operator=(Transaction&&) = delete;
  Transaction(const Transaction&) = delete;
  ~Transaction();

  DbStatus commit();

 private:
  Transaction(const Connection& conn, bool nested) : conn_(&conn), open_(true), nested_(nested) {}
  const Connection* conn_;
  bool open_;
  bool nested_;
};

// A savepoint that is rolled back to (and let go) unless it is released. Savepoints nest; one
// begun outside a transaction begins one.
class Savepoint {
 public:
  static DbResult<Savepoint> begin(const Connection& conn);

  Savepoint(Savepoint&& other) noexcept : conn_(other.conn_), open_(other.open_) {
    other.open_ = false;
  }
  Savepoint& operator=(Savepoint&&) = delete;
  Savepoint(const Savepoint&) = delete;
  ~Savepoint();

  // Keeps the unit's changes in the surrounding transaction.
  DbStatus release();

 private:
  explicit Savepoint(const Connection& conn) : conn_(&conn), open_(true) {}
  const Connection* conn_;
  bool open_;
};

}  // namespace kestry::db
