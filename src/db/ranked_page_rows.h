// The rows the ranked page list is made of: what the order needs of every page, all of it held
// by the ranking index, and the rest of a row (covers, the start of the content) read only for
// the pages that make the list.
//
// Thread-safety: run on the caller's connection; read-only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/connection.h"
#include "db/db_error.h"
#include "db/statement.h"

namespace kestry::db {

struct PageRankRow {
  std::string id;  // as stored
  std::string title;
  // The change time as text (a number as its decimal text, nothing as empty), for when SQLite
  // reads no time from it.
  std::string updated_at;
  int64_t access_count = 0;
  int64_t edit_count = 0;
  int64_t favorite_flag = 0;
  int64_t changed_unix = 0;  // the change time as SQLite reads it, in Unix seconds; 0: none

  bool operator==(const PageRankRow&) const = default;
};

// Every page; a row that cannot be read is left out. Fails when the query cannot be prepared.
DbResult<std::vector<PageRankRow>> list_page_rank_rows(const Connection& conn);

struct PageDetailRow {
  std::optional<std::string> cover_image;
  std::optional<std::string> cover_width;
  std::string content_start;  // the first 2000 characters

  bool operator==(const PageDetailRow&) const = default;
};

// Reads the details of one page after another through one prepared statement.
class PageDetailReader {
 public:
  static DbResult<PageDetailReader> prepare(const Connection& conn);

  // The row, "Query returned no rows", or another database error.
  DbResult<PageDetailRow> read(const std::string& id);

 private:
  explicit PageDetailReader(Statement stmt) : stmt_(std::move(stmt)) {}
  Statement stmt_;
};

}  // namespace kestry::db
