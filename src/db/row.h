// Typed reads of one result row, by column position (0 = first column of the select list).
//
// There is no conversion between SQLite's value kinds: an Integer is never text, a Real never
// an integer; NULL is accepted only by the optional reads. The first failing read makes the
// row fail: its error is kept and every later read answers a default without looking at the
// row, so a reader can be written as one expression and the first fault still decides:
//
//   PageContent read(Row& row) { return {row.text(0), row.optional_text(1)}; }
//
// List and one-row reads (query.h) look at `failed()` after the reader has run.
//
// Error texts (positions zero-based):
//   "Invalid column index: 7"
//   "Invalid column type Null at index: 0, name: title"
//   "Integer -1 out of range at index 5"
//   "Conversion error from type Text at index: 2, invalid utf-8 sequence of 1 bytes from index 3"
//
// A Row refers to its statement's current row and must not outlive the next step.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "db/db_error.h"

struct sqlite3_stmt;

namespace kestry::db {

class Row {
 public:
  explicit Row(sqlite3_stmt* stmt) : stmt_(stmt) {}

  std::string text(int index);
  std::optional<std::string> optional_text(int index);
  int64_t integer(int index);
  std::optional<int64_t> optional_integer(int index);
  // 0 to 4294967295, or absent for NULL.
  std::optional<uint32_t> optional_small_count(int index);
  // 0 or more.
  uint64_t count(int index);
  // True when the integer is not 0.
  bool flag(int index);
  // An integer read whose failure (NULL, another kind) gives 0 and leaves the row unharmed.
  int64_t integer_or_zero(int index);

  bool failed() const { return error_.has_value(); }
  const DbError& error() const { return *error_; }

 private:
  enum class Kind { integer, real, text, blob, null };
  // The value's kind, or nothing after recording an index error (or an earlier failure).
  std::optional<Kind> kind_at(int index);
  void type_error(int index);
  std::optional<std::string> read_text(int index);

  sqlite3_stmt* stmt_;
  std::optional<DbError> error_;
};

}  // namespace kestry::db
