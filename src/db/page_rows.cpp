/*
 * Turns page rows into structs and answers existence questions about ids. The readers take columns
 * by position, so each one depends on the column order of the query constant it is run with.
 */
#include "db/page_rows.h"

#include "db/query.h"

namespace kestry::db {

Json to_json(const PageContent& page) {
  Json out = Json::object();
  out["content"] = page.content;
  out["coverImage"] = json_or_null(page.cover_image);
  out["coverWidth"] = json_or_null(page.cover_width);
  out["lastAccessedAt"] = json_or_null(page.last_accessed_at);
  return out;
}

// The indexes follow the SELECT list of kPageContentQuery; a column put in the middle there shifts
// those after it here.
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

// The three numbers are read as plain integers because the query turns their NULLs into 0, while a
// missing cover or access time stays empty.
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

bool page_row_exists(const Connection& conn, const std::string& id) {
  return query_row_exists(conn, "SELECT 1 FROM pages WHERE id = ?1 LIMIT 1", {id}).ok();
}

// The ids that start with "<id>/" are those from "<id>/" up to "<id>0" ("0" follows "/"), a
// range the primary key's index answers at once.
DbStatus query_pages_below(const Connection& conn, const std::string& id) {
  // For "a" the range runs from "a/" to "a0": "a/b" is inside, while "a" itself and "a-b" sort
  // before it and "ab" after.
  return query_row_exists(conn, "SELECT 1 FROM pages WHERE id >= ?1 AND id < ?2 LIMIT 1",
                          {id + "/", id + "0"});
}

std::vector<std::string> list_page_ids(const Connection& conn) {
  return query_text_list(conn, "SELECT id FROM pages", {});
}

}  // namespace kestry::db
