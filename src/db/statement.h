// An owned prepared statement: bound by position, stepped, read through `Row`; when dropped,
// given back to its connection's cache (db/kept_statements.h) while that connection lives, else
// finalized.
#pragma once

#include <memory>
#include <string>

#include "db/db_error.h"
#include "db/row.h"
#include "db/sql_value.h"
#include "db/kept_statements.h"

struct sqlite3_stmt;

namespace kestry::db {

class Statement {
 public:
  Statement(Statement&&) noexcept = default;
  Statement& operator=(Statement&&) noexcept = default;
  ~Statement();

  // Resets the statement and binds parameter 1 to the first value, 2 to the second, and so
  // on. When the number of values differs from the statement's parameter count nothing is
  // stepped and the answer is "Wrong number of parameters passed to query. Got N, needed M",
  // where N is the number of values, or M + 1 when more values were given than it takes.
  DbStatus bind(const Params& params);
  // One step: true for a row, false at the end.
  DbResult<bool> step();
  void reset();

  // The current row, for reading after a step that answered true.
  Row row() const { return Row(stmt_.get()); }
  int parameter_count() const;
  sqlite3_stmt* handle() const { return stmt_.get(); }

 private:
  friend class Connection;
  struct Finalizer {
    void operator()(sqlite3_stmt* stmt) const;
  };
  Statement(sqlite3_stmt* stmt, std::weak_ptr<KeptStatements> home)
      : stmt_(stmt), home_(std::move(home)) {}
  std::unique_ptr<sqlite3_stmt, Finalizer> stmt_;
  std::weak_ptr<KeptStatements> home_;
};

}  // namespace kestry::db
