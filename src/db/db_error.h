// The error of the database layer and the result type that carries it.
//
// A database error is SQLite's own (result code, extended code, message) or one of the row
// reading errors, which have no SQLite code. Callers that answer a command pass on the message
// alone; callers that must tell "no row" from a real failure ask `is_no_rows()`.
//
// Thread-safety: plain value types.
#pragma once

#include <cassert>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "common/result.h"

struct sqlite3;

namespace kestry::db {

enum class DbErrorKind {
  kSqlite,              // SQLite refused an open, a prepare, a bind or a step
  kNoRows,              // a one-row read found no row
  kInvalidColumnIndex,  // a read beyond the statement's columns
  kInvalidColumnType,   // a value of another kind than the read accepts
  kIntegerOutOfRange,   // an integer outside the read's range
  kUtf8Conversion,      // text whose bytes are not UTF-8
  kParameterCount,      // parameters given differ from the statement's count
};

struct DbError {
  DbErrorKind kind = DbErrorKind::kSqlite;
  int code = 0;           // SQLite's primary result code; 0 for the row reading errors
  int extended_code = 0;  // SQLite's extended result code; 0 for the row reading errors
  std::string message;

  bool is_no_rows() const { return kind == DbErrorKind::kNoRows; }
  Error to_error() const { return Error{message}; }

  static DbError sqlite(int code, int extended_code, std::string message) {
    return DbError{DbErrorKind::kSqlite, code, extended_code, std::move(message)};
  }
  // The connection's last error; `rc` is the code the failing call returned.
  static DbError from_handle(sqlite3* db, int rc);
  static DbError row(DbErrorKind kind, std::string message) {
    return DbError{kind, 0, 0, std::move(message)};
  }
};

// A value or a DbError; the same shape as `Result<T>`, with codes kept.
template <class T>
class [[nodiscard]] DbResult {
 public:
  DbResult(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  template <class U, std::enable_if_t<std::is_constructible_v<T, U&&> &&
                                          !std::is_same_v<std::decay_t<U>, DbResult> &&
                                          !std::is_same_v<std::decay_t<U>, DbError> &&
                                          !std::is_same_v<std::decay_t<U>, T>,
                                      int> = 0>
  DbResult(U&& value) : state_(std::in_place_index<0>, T(std::forward<U>(value))) {}
  DbResult(DbError error) : state_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & { assert(ok()); return std::get<0>(state_); }
  const T& value() const& { assert(ok()); return std::get<0>(state_); }
  T&& value() && { assert(ok()); return std::get<0>(std::move(state_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(*this).value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  const DbError& error() const { assert(!ok()); return std::get<1>(state_); }
  const std::string& message() const { return error().message; }

 private:
  std::variant<T, DbError> state_;
};

template <>
class [[nodiscard]] DbResult<void> {
 public:
  DbResult() = default;
  DbResult(DbError error) : error_(std::move(error)), failed_(true) {}

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  const DbError& error() const { assert(failed_); return error_; }
  const std::string& message() const { return error().message; }

 private:
  DbError error_;
  bool failed_ = false;
};

using DbStatus = DbResult<void>;

}  // namespace kestry::db
