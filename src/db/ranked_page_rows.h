// The rows the ranked page list is made of.
//
// The whole list reads what the order needs of every page, all of it held by the ranking
// index, and the rest of a row (covers, the start of the content) only for the pages that make
// the list. A list cut to a limit reads far less: the pages in descending order of each column
// the score rises with (access count, edit count, change time), each from an index of its own,
// and the few pages none of those orders can bound (flagged favourites, change times that are
// not plain date-and-time texts), so that the caller can stop once no page it has not read can
// make the list.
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

// A change time whose text order is its time order, give or take the days SQLite carries over
// from a day past the end of its month (the 31st of February is the 3rd of March): the text
// CURRENT_TIMESTAMP writes, with fields in range, from 1971 on (earlier times count as none).
// Pages whose change time is anything else are kept in an index of their own whose WHERE is
// NOT this condition, word for word, so that the planner answers their query from it.
inline constexpr const char* kPlainChangeTime =
    "(typeof(updated_at) = 'text' AND updated_at GLOB "
    "'[12][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-5][0-9]' AND "
    "substr(updated_at, 1, 4) >= '1971' AND substr(updated_at, 6, 2) BETWEEN '01' AND '12' "
    "AND substr(updated_at, 9, 2) BETWEEN '01' AND '31' AND substr(updated_at, 12, 2) <= '23')";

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

// What the score of a page needs, by row number, as the partial reads below give it: the row
// read as `list_page_rank_rows` reads it, without id and title.
struct PageRankFields {
  int64_t rowid = 0;
  int64_t access_count = 0;
  int64_t edit_count = 0;
  int64_t favorite_flag = 0;
  int64_t changed_unix = 0;
  std::string updated_at;  // only read when `changed_unix` is 0
  // False when the row holds values `list_page_rank_rows` cannot read; its other fields are
  // then meaningless.
  bool readable = true;
};

// The three orders a limited list reads pages in, highest first.
enum class RankOrder { access_count, edit_count, change_time };

// The pages in one order, one at a time, with a ceiling for every page not given yet:
// - access and edit count: the count every readable page not given yet has at most (pages whose
//   count is not above 0 are never given: their ceiling is 0);
// - change time: the time every page not given yet has at most, among those whose change time
//   is a plain date-and-time text from 1971 on; the others are `list_odd_change_time_pages`.
class PageRankScan {
 public:
  static DbResult<PageRankScan> open(const Connection& conn, RankOrder order);

  // The next page, or nothing at the end.
  DbResult<std::optional<PageRankFields>> next();

  bool done() const { return done_; }
  // The count ceiling; nothing while it is unbounded (a count that is not a number was read).
  std::optional<int64_t> count_ceiling() const;
  // The change time ceiling in Unix seconds; nothing while no plain change time was read.
  std::optional<int64_t> time_ceiling() const;

 private:
  PageRankScan(Statement stmt, RankOrder order) : stmt_(std::move(stmt)), order_(order) {}
  Statement stmt_;
  RankOrder order_;
  bool done_ = false;
  bool started_ = false;
  std::optional<int64_t> last_count_;
  std::optional<int64_t> last_plain_time_;
};

// Pages whose favourite flag is above 0 (a superset of those the list counts as favourites).
DbResult<std::vector<PageRankFields>> list_flagged_favorite_pages(const Connection& conn);

// Pages whose change time the change-time order cannot bound.
DbResult<std::vector<PageRankFields>> list_odd_change_time_pages(const Connection& conn);

// Row numbers of the pages whose id is `id` with any number of ".md" endings (none included).
DbResult<std::vector<int64_t>> find_page_rowids(const Connection& conn, const std::string& id);

// Reads rows by row number through one prepared statement, as `list_page_rank_rows` reads them.
class PageRankReader {
 public:
  static DbResult<PageRankReader> prepare(const Connection& conn);

  // The row, "Query returned no rows", or the error that makes the row unreadable.
  DbResult<PageRankRow> read(int64_t rowid);

 private:
  explicit PageRankReader(Statement stmt) : stmt_(std::move(stmt)) {}
  Statement stmt_;
};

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
