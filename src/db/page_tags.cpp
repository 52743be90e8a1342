#include "db/page_tags.h"

#include "db/page_tag_names.h"
#include "db/query.h"

namespace kestry::db {

void sync_page_tags(const Connection& conn, const std::string& page_id,
                    std::string_view content) {
  const std::vector<std::string> names = find_page_tag_names(content);
  for (const std::string& name : names) {
    (void)conn.execute(
        "INSERT INTO tags (id, name, created_at)\n"
        "             VALUES (?1, ?2, CURRENT_TIMESTAMP)\n"
        "             ON CONFLICT(name) DO NOTHING",
        {tag_id_for_name(name), name});
  }
  (void)conn.execute("DELETE FROM item_tags WHERE item_id = ?1 AND item_type = 'page'",
                     {page_id});
  for (const std::string& name : names) {
    auto tag_id =
        query_row_first_text(conn, "SELECT id FROM tags WHERE name = ?1 COLLATE NOCASE", {name});
    if (!tag_id) continue;
    (void)conn.execute(
        "INSERT OR IGNORE INTO item_tags (tag_id, item_id, item_type) VALUES (?1, ?2, 'page')",
        {*tag_id, page_id});
  }
}

}  // namespace kestry::db
