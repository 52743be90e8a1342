#include "db/ranked_page_rows.h"

#include "db/query.h"

namespace kestry::db {
namespace {

constexpr const char* kRankedPagesQuery =
    "SELECT id, title, COALESCE(CAST(updated_at AS TEXT), ''), COALESCE(access_count, 0), "
    "COALESCE(edit_count, 0), COALESCE(is_favorite, 0), "
    "COALESCE(CAST(strftime('%s', updated_at) AS INTEGER), 0) FROM pages";

constexpr const char* kPageDetailQuery =
    "SELECT cover_image, cover_width, COALESCE(SUBSTR(content, 1, 2000), '') FROM pages "
    "WHERE id = ?1";

}  // namespace

DbResult<std::vector<PageRankRow>> list_page_rank_rows(const Connection& conn) {
  auto stmt = conn.prepare(kRankedPagesQuery);
  if (!stmt) return stmt.error();
  return query_list_skipping(*stmt, {}, [](Row& row) {
    PageRankRow r;
    r.id = row.text(0);
    r.title = row.text(1);
    r.updated_at = row.text(2);
    r.access_count = row.integer(3);
    r.edit_count = row.integer(4);
    r.favorite_flag = row.integer(5);
    r.changed_unix = row.integer(6);
    return r;
  });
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
