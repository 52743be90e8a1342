// The error of the database layer and the result type that carries it.
//
// A database error is SQLite's own (result code, extended code, message) or one of the row
// reading errors, which have no SQLite code. Callers that answer a command pass on the message
// alone; callers that must tell "no row" from a real failure ask `is_no_rows()`.
//
// Thread-safety: plain value types.
#pragma once

#include <string>
#include <utility>

#include "common/result.h"

struct sqlite3;

namespace kestry::db {

enum class DbErrorKind {
  sqlite,                // SQLite refused an open, a prepare, a bind or a step
  no_rows,               // a one-row read found no row
  invalid_column_index,  // a read beyond the statement's columns
  invalid_column_type,   // a value of another kind than the read accepts
  integer_out_of_range,  // an integer outside the read's range
  utf8_conversion,       // text whose bytes are not UTF-8
  parameter_count,       // parameters given differ from the statement's count
};

struct DbError {
  DbErrorKind kind = DbErrorKind::sqlite;
  int code = 0;           // SQLite's primary result code; 0 for the row reading errors
  int extended_code = 0;  // SQLite's extended result code; 0 for the row reading errors
  std::string message;

  bool is_no_rows() const { return kind == DbErrorKind::no_rows; }
  Error to_error() const { return Error{message}; }

  static DbError sqlite(int code, int extended_code, std::string message) {
    return DbError{DbErrorKind::sqlite, code, extended_code, std::move(message)};
  }
  // The connection's last error; `rc` is the code the failing call returned.
  static DbError from_handle(sqlite3* db, int rc);
  static DbError row(DbErrorKind kind, std::string message) {
    return DbError{kind, 0, 0, std::move(message)};
  }
};

// A value or a DbError, with SQLite's codes kept.
template <class T>
using DbResult = Result<T, DbError>;

using DbStatus = DbResult<void>;

// A statement's outcome without its count of changed rows.
template <class T>
DbStatus status_of(const DbResult<T>& done) {
  if (!done) return done.error();
  return {};
}

}  // namespace kestry::db
