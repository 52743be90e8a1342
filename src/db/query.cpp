/*
 * Ready-made readers for common result shapes, each handing a small row reader to the templates of
 * query.h, which prepare, bind and step.
 */
#include "db/query.h"

namespace kestry::db {

// Column 0 is read first, so its failure decides the row's error when both columns fail.
std::pair<std::string, std::string> map_text_pair_row(Row& row) {
  std::string first = row.text(0);
  std::string second = row.text(1);
  return {std::move(first), std::move(second)};
}

// The reader touches no column, so a NULL or oddly typed value cannot turn a found row into a
// failure.
DbStatus query_row_exists(const Connection& conn, std::string_view sql, const Params& params) {
  auto found = query_row(conn, sql, params, [](Row&) { return true; });
  if (!found) return found.error();
  return {};
}

DbResult<std::string> query_row_first_text(const Connection& conn, std::string_view sql,
                                           const Params& params) {
  return query_row(conn, sql, params, [](Row& row) { return row.text(0); });
}

DbResult<std::pair<std::string, std::string>> query_row_text_pair(const Connection& conn,
                                                                  std::string_view sql,
                                                                  const Params& params) {
  return query_row(conn, sql, params, map_text_pair_row);
}

DbResult<uint64_t> query_row_count(const Connection& conn, std::string_view sql,
                                   const Params& params) {
  return query_row(conn, sql, params, [](Row& row) { return row.count(0); });
}

// An empty list can also mean that the statement could not be prepared or bound.
std::vector<std::string> query_text_list(const Connection& conn, std::string_view sql,
                                         const Params& params) {
  return query_list_skipping(conn, sql, params, [](Row& row) { return row.text(0); });
}

}  // namespace kestry::db
