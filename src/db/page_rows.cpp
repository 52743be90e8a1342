#include "db/page_rows.h"

#include "db/query.h"

namespace kestry::db {
namespace {

Json optional_json(const std::optional<std::string>& v) { return v ? Json(*v) : Json(nullptr); }

}  // namespace

Json to_json(const PageContent& page) {
  Json out = Json::object();
  out["content"] = page.content;
  out["coverImage"] = optional_json(page.cover_image);
  out["coverWidth"] = optional_json(page.cover_width);
  out["lastAccessedAt"] = optional_json(page.last_accessed_at);
  return out;
}

PageContent read_page_content_row(Row& row) {
  PageContent page;
  page.content = row.text(0);
  page.cover_image = row.optional_text(1);
  page.cover_width = row.optional_text(2);
  page.last_accessed_at = row.optional_text(3);
  return page;
}

DbResult<PageContent> query_page_content_row(const Connection& conn, const std::string& id) {
  return query_row(conn, kPageContentQuery, {id}, read_page_content_row);
}

PageFullRow read_page_full_row(Row& row) {
  PageFullRow page;
  page.content = row.text(0);
  page.cover_image = row.optional_text(1);
  page.cover_width = row.optional_text(2);
  page.access_count = row.integer(3);
  page.last_accessed_at = row.optional_text(4);
  page.edit_count = row.integer(5);
  page.is_favorite = row.integer(6);
  return page;
}

DbResult<PageFullRow> query_page_full_row(const Connection& conn, const std::string& id) {
  return query_row(conn, kPageFullRowQuery, {id}, read_page_full_row);
}

}  // namespace kestry::db
