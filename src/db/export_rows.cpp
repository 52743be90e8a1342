/*
 * Loads the exported columns of `pages` into memory with one query. Errors are not reported, so an
 * empty result can mean an empty table or a failed query, and callers can't tell which.
 */
#include "db/export_rows.h"

#include "db/query.h"

namespace kestry::db {

std::vector<ExportPageRow> read_pages_for_export(const Connection& conn) {
  return query_list_skipping(conn, "SELECT id, content, cover_image, cover_width FROM pages", {},
                             [](Row& row) {
                               ExportPageRow page;
                               page.id = row.text(0);
                               page.content = row.text(1);
                               page.cover_image = row.optional_text(2);
                               page.cover_width = row.optional_text(3);
                               return page;
                             });
}

}  // namespace kestry::db
