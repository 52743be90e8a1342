/*
 * Finds inline pictures by text pattern and writes back the replacement for an image row. Page
 * contents match anywhere in the text, image data only at its start.
 */
#include "db/inline_image_rows.h"

#include "db/query.h"

namespace kestry::db {

std::vector<std::pair<std::string, std::string>> list_pages_with_inline_images(
    const Connection& conn) {
  return query_list_skipping(conn,
                             "SELECT id, content FROM pages WHERE content LIKE '%data:image/%'", {},
                             map_text_pair_row);
}

std::vector<std::pair<std::string, std::string>> list_inline_image_rows(const Connection& conn) {
  return query_list_skipping(conn, "SELECT id, data FROM images WHERE data LIKE 'data:image/%'", {},
                             map_text_pair_row);
}

// Answers the number of changed rows, so an id without a row gives 0, not an error.
DbResult<int64_t> set_image_data(const Connection& conn, const std::string& id,
                                 const std::string& data) {
  return conn.execute("UPDATE images SET data = ? WHERE id = ?", {data, id});
}

}  // namespace kestry::db
