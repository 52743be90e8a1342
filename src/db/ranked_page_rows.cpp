/*
 * Reads the page columns that ranking needs, either for all pages at once or step by step. A
 * `PageRankScan` walks the pages downwards in one order and, after each row, can give a ceiling
 * for the rows it has not reached, so a caller can tell when reading on cannot change its result.
 * Flagged favourites and pages with odd change times have lists of their own, since those ceilings
 * say nothing about the flag and skip odd times. Full rows and details are then fetched one page
 * at a time through prepared readers.
 */
#include "db/ranked_page_rows.h"

#include <string_view>

#include "db/page_id.h"
#include "db/query.h"

namespace kestry::db {
namespace {

constexpr const char* kRankedPagesQuery =
    "SELECT id, title, COALESCE(CAST(updated_at AS TEXT), ''), COALESCE(access_count, 0), "
    "COALESCE(edit_count, 0), COALESCE(is_favorite, 0), "
    "COALESCE(CAST(strftime('%s', updated_at) AS INTEGER), 0) FROM pages";

// Must select the same columns in the same order as `kRankedPagesQuery`, because `read_rank_row`
// reads both by position.
constexpr const char* kRankRowByRowid =
    "SELECT id, title, COALESCE(CAST(updated_at AS TEXT), ''), COALESCE(access_count, 0), "
    "COALESCE(edit_count, 0), COALESCE(is_favorite, 0), "
    "COALESCE(CAST(strftime('%s', updated_at) AS INTEGER), 0) FROM pages WHERE rowid = ?1";

// SUBSTR keeps a long page from being loaded whole: at most its first 2000 characters are read.
// The covers may stay NULL.
constexpr const char* kPageDetailQuery =
    "SELECT cover_image, cover_width, COALESCE(SUBSTR(content, 1, 2000), '') FROM pages "
    "WHERE id = ?1";

// The columns of a partial read, in the order `read_fields` takes them; the scans add their
// order's key after them.
constexpr std::string_view kRankFields =
    "SELECT rowid, COALESCE(access_count, 0), COALESCE(edit_count, 0), COALESCE(is_favorite, 0), "
    "COALESCE(CAST(strftime('%s', updated_at) AS INTEGER), 0), "
    "COALESCE(CAST(updated_at AS TEXT), '')";

// Text order and time order can differ at a month's end, because strftime carries days that do not
// exist: '2023-02-31 23:59:59' sorts below '2023-03-01 00:00:00' but counts as March 3, one second
// short of three days later.
constexpr int64_t kMonthCarrySeconds = 3 * 86400;

// A count as its order's ceiling: nothing for a text or a blob, which sort above every number
// and bound nothing; a real as its whole part (the readable counts below it are integers).
std::string count_key(std::string_view column) {
  const std::string c(column);
  return "CASE WHEN typeof(" + c + ") IN ('text', 'blob') THEN NULL ELSE COALESCE(CAST(" + c +
         " AS INTEGER), 0) END";
}

// Zero and NULL counts are left out, which is why an ended scan can give 0 as its ceiling. The
// order is by the raw column, so texts and blobs come first.
std::string count_order_sql(std::string_view column) {
  const std::string c(column);
  return std::string(kRankFields) + ", " + count_key(c) + " FROM pages WHERE " + c +
         " > 0 ORDER BY " + c + " DESC";
}

std::string order_sql(RankOrder order) {
  switch (order) {
    case RankOrder::access_count:
      return count_order_sql("access_count");
    case RankOrder::edit_count:
      return count_order_sql("edit_count");
    case RankOrder::change_time:
      break;
  }
  // There is no WHERE here, so pages without a change time are walked too, last in the order. The
  // key tells whether the time is a plain one.
  return std::string(kRankFields) + ", " + kPlainChangeTime +
         " FROM pages ORDER BY updated_at DESC";
}

// `kRankFields` fills columns 0 to 5, so the key added behind it is column 6; a field added there
// moves it.
constexpr int kKeyColumn = 6;

PageRankRow read_rank_row(Row& row) {
  PageRankRow r;
  r.id = row.text(0);
  r.title = row.text(1);
  r.updated_at = row.text(2);
  r.access_count = row.integer(3);
  r.edit_count = row.integer(4);
  r.favorite_flag = row.integer(5);
  r.changed_unix = row.integer(6);
  return r;
}

PageRankFields read_fields(const Statement& stmt) {
  PageRankFields f;
  Row row = stmt.row();
  f.rowid = row.integer(0);
  f.access_count = row.integer(1);
  f.edit_count = row.integer(2);
  f.favorite_flag = row.integer(3);
  f.changed_unix = row.integer(4);
  // The text is fetched only when the seconds are 0, as for a time strftime cannot read; other
  // rows are spared the copy.
  if (!row.failed() && f.changed_unix == 0) f.updated_at = row.text(5);
  f.readable = !row.failed();
  return f;
}

// A row with an unreadable column stays in the list, marked by `readable`, but a failed step
// discards the whole list.
DbResult<std::vector<PageRankFields>> list_fields(const Connection& conn, const std::string& sql) {
  auto stmt = conn.prepare(sql);
  if (!stmt) return stmt.error();
  std::vector<PageRankFields> pages;
  for (;;) {
    auto more = stmt->step();
    if (!more) return more.error();
    if (!*more) break;
    pages.push_back(read_fields(*stmt));
  }
  return pages;
}

}  // namespace

DbResult<std::vector<PageRankRow>> list_page_rank_rows(const Connection& conn) {
  auto stmt = conn.prepare(kRankedPagesQuery);
  if (!stmt) return stmt.error();
  return query_list_skipping(*stmt, {}, read_rank_row);
}

DbResult<PageRankScan> PageRankScan::open(const Connection& conn, RankOrder order) {
  auto stmt = conn.prepare(order_sql(order));
  if (!stmt) return stmt.error();
  return PageRankScan(std::move(*stmt), order);
}

DbResult<std::optional<PageRankFields>> PageRankScan::next() {
  // Stepping a statement again after its reset would start the walk over, so an ended scan answers
  // from the flag.
  if (done_) return std::optional<PageRankFields>();
  auto more = stmt_.step();
  if (!more) return more.error();
  if (!*more) {
    done_ = true;
    stmt_.reset();
    return std::optional<PageRankFields>();
  }
  started_ = true;
  PageRankFields fields = read_fields(stmt_);
  // `fields.readable` is settled by now, so a failing key read cannot change it.
  Row key = stmt_.row();
  if (order_ == RankOrder::change_time) {
    // Rows with an odd or unreadable time leave the last plain time standing; it is still an upper
    // bound, as the walk only descends.
    if (key.integer(kKeyColumn) != 0 && fields.readable && fields.changed_unix > 0)
      last_plain_time_ = fields.changed_unix;
  } else {
    // Replaced on each row, so a text or blob count clears the ceiling until a number is reached.
    last_count_ = key.optional_integer(kKeyColumn);
  }
  return std::optional<PageRankFields>(std::move(fields));
}

// After reading counts 9 and 7 the ceiling is 7: no unread number is higher. Before the first row
// nothing is known.
std::optional<int64_t> PageRankScan::count_ceiling() const {
  if (done_) return 0;
  if (!started_) return std::nullopt;
  return last_count_;
}

// A last plain time of 1000000 gives 1000000 + 259200 = 1259200. Unlike the count ceiling, it does
// not drop when the scan ends.
std::optional<int64_t> PageRankScan::time_ceiling() const {
  if (!last_plain_time_) return std::nullopt;
  return *last_plain_time_ + kMonthCarrySeconds;
}

DbResult<std::vector<PageRankFields>> list_flagged_favorite_pages(const Connection& conn) {
  return list_fields(conn, std::string(kRankFields) + " FROM pages WHERE is_favorite > 0");
}

DbResult<std::vector<PageRankFields>> list_odd_change_time_pages(const Connection& conn) {
  return list_fields(conn, std::string(kRankFields) + " FROM pages WHERE NOT " + kPlainChangeTime);
}

DbResult<std::vector<int64_t>> find_page_rowids(const Connection& conn, const std::string& id) {
  // Every id that starts with `id` followed by ".md" lies between it and `id` followed by ".me".
  auto stmt = conn.prepare("SELECT rowid, id FROM pages WHERE id = ?1 OR (id >= ?2 AND id < ?3)");
  if (!stmt) return stmt.error();
  auto rows = query_list_skipping(*stmt, {id, id + ".md", id + ".me"}, [](Row& row) {
    return std::make_pair(row.integer(0), row.text(1));
  });
  std::vector<int64_t> rowids;
  for (const auto& [rowid, stored] : rows) {
    // For "a" the range also takes in "a.mdx", so the stripped id must equal `id` as well.
    if (strip_md_suffixes(stored) == id) rowids.push_back(rowid);
  }
  return rowids;
}

DbResult<PageRankReader> PageRankReader::prepare(const Connection& conn) {
  auto stmt = conn.prepare(kRankRowByRowid);
  if (!stmt) return stmt.error();
  return PageRankReader(std::move(*stmt));
}

// `query_row` resets the statement on return, so one reader serves many rowids; a row deleted
// meanwhile gives the no-rows error.
DbResult<PageRankRow> PageRankReader::read(int64_t rowid) {
  return query_row(stmt_, {rowid}, read_rank_row);
}

DbResult<PageDetailReader> PageDetailReader::prepare(const Connection& conn) {
  auto stmt = conn.prepare(kPageDetailQuery);
  if (!stmt) return stmt.error();
  return PageDetailReader(std::move(*stmt));
}

DbResult<PageDetailRow> PageDetailReader::read(const std::string& id) {
  return query_row(stmt_, {id}, [](Row& row) {
    PageDetailRow detail;
    detail.cover_image = row.optional_text(0);
    detail.cover_width = row.optional_text(1);
    detail.content_start = row.text(2);
    return detail;
  });
}

}  // namespace kestry::db
