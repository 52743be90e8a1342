// Reading result rows into records: the one-row read, the two list policies and the small
// generic readers many queries share.
//
// A row reader is any callable `T reader(Row&)`; it reads the columns it needs, in the order
// it needs them, and the first failing read decides the row's error (see row.h).
//
// - One-row read: binds, steps once, hands the row to the reader. No row gives exactly
//   "Query returned no rows"; only the first row is ever looked at.
// - List reads bind once and step to the end. `query_list_skipping` drops a row whose reader
//   fails and ends quietly at a step failure; `query_list_strict` fails the whole call with
//   the first failing row's error and discards what was read.
//
// Nothing here locks; connections are never shared between threads.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "db/connection.h"
#include "db/db_error.h"
#include "db/row.h"
#include "db/statement.h"

namespace kestry::db {

inline DbError no_rows_error() {
  return DbError::row(DbErrorKind::no_rows, "Query returned no rows");
}

template <class F>
using RowRecord = std::decay_t<std::invoke_result_t<F&, Row&>>;

template <class F>
DbResult<RowRecord<F>> query_row(Statement& stmt, const Params& params, F&& reader) {
  struct ResetOnReturn {
    Statement& s;
    ~ResetOnReturn() { s.reset(); }
  } reset_on_return{stmt};
  if (auto bound = stmt.bind(params); !bound) return bound.error();
  auto has_row = stmt.step();
  if (!has_row) return has_row.error();
  if (!*has_row) return no_rows_error();
  Row row = stmt.row();
  RowRecord<F> record = reader(row);
  if (row.failed()) return row.error();
  return record;
}

template <class F>
DbResult<RowRecord<F>> query_row(const Connection& conn, std::string_view sql,
                                 const Params& params, F&& reader) {
  auto stmt = conn.prepare(sql);
  if (!stmt) return stmt.error();
  return query_row(*stmt, params, std::forward<F>(reader));
}

template <class F>
std::vector<RowRecord<F>> query_list_skipping(Statement& stmt, const Params& params,
                                              F&& reader) {
  std::vector<RowRecord<F>> records;
  if (!stmt.bind(params)) return records;
  for (;;) {
    auto has_row = stmt.step();
    if (!has_row || !*has_row) break;
    Row row = stmt.row();
    RowRecord<F> record = reader(row);
    if (!row.failed()) records.push_back(std::move(record));
  }
  stmt.reset();
  return records;
}

template <class F>
DbResult<std::vector<RowRecord<F>>> query_list_strict(Statement& stmt, const Params& params,
                                                      F&& reader) {
  struct ResetOnReturn {
    Statement& s;
    ~ResetOnReturn() { s.reset(); }
  } reset_on_return{stmt};
  std::vector<RowRecord<F>> records;
  if (auto bound = stmt.bind(params); !bound) return bound.error();
  for (;;) {
    auto has_row = stmt.step();
    if (!has_row) return has_row.error();
    if (!*has_row) break;
    Row row = stmt.row();
    RowRecord<F> record = reader(row);
    if (row.failed()) return row.error();
    records.push_back(std::move(record));
  }
  return records;
}

// Hands the rows of a bound statement to `on_row` while it answers true: for readers that stop
// after the rows they keep. A step that fails before the first row is the caller's error; one
// that fails later ends the walk with what was read.
template <class F>
DbStatus step_rows_while(Statement& stmt, F&& on_row) {
  for (bool first = true;; first = false) {
    auto has_row = stmt.step();
    if (!has_row) {
      if (first) return has_row.error();
      return {};
    }
    if (!*has_row) return {};
    Row row = stmt.row();
    if (!on_row(row)) return {};
  }
}

// Connection forms: prepare, then read. A statement that cannot be prepared gives its error
// to the strict forms and an empty list to the skipping form.
template <class F>
std::vector<RowRecord<F>> query_list_skipping(const Connection& conn, std::string_view sql,
                                              const Params& params, F&& reader) {
  auto stmt = conn.prepare(sql);
  if (!stmt) return {};
  return query_list_skipping(*stmt, params, std::forward<F>(reader));
}

template <class F>
DbResult<std::vector<RowRecord<F>>> query_list_strict(const Connection& conn,
                                                      std::string_view sql,
                                                      const Params& params, F&& reader) {
  auto stmt = conn.prepare(sql);
  if (!stmt) return stmt.error();
  return query_list_strict(*stmt, params, std::forward<F>(reader));
}

// Columns 0 and 1 as texts.
std::pair<std::string, std::string> map_text_pair_row(Row& row);

// Success means a row exists; callers treat every failure, no row included, as "no".
DbStatus query_row_exists(const Connection& conn, std::string_view sql, const Params& params);
// Column 0 of the first row as text.
DbResult<std::string> query_row_first_text(const Connection& conn, std::string_view sql,
                                           const Params& params);
// Columns 0 and 1 of the first row as texts.
DbResult<std::pair<std::string, std::string>> query_row_text_pair(const Connection& conn,
                                                                  std::string_view sql,
                                                                  const Params& params);
// Column 0 of the first row as a count (0 or more).
DbResult<uint64_t> query_row_count(const Connection& conn, std::string_view sql,
                                   const Params& params);
// Column 0 of every row as text, failing rows skipped; never fails.
std::vector<std::string> query_text_list(const Connection& conn, std::string_view sql,
                                         const Params& params);

}  // namespace kestry::db
