#include "db/page_tags.h"

#include "db/query.h"
#include "format/page_tag_names.h"

namespace kestry::db {
namespace {

// Runs a prepared statement once with `params`; failures are the caller's to ignore.
void run(std::optional<Statement>& stmt, const Params& params) {
  if (!stmt || !stmt->bind(params)) return;
  (void)stmt->step();
  stmt->reset();
}

std::optional<Statement> prepared(const Connection& conn, std::string_view sql) {
  auto stmt = conn.prepare(sql);
  if (!stmt) return std::nullopt;
  return std::move(stmt).value();
}

}  // namespace

void sync_page_tags(const Connection& conn, const std::string& page_id,
                    std::string_view content) {
  const std::vector<std::string> names = format::find_page_tag_names(content);
  if (!names.empty()) {
    auto create = prepared(conn,
                           "INSERT INTO tags (id, name, created_at)\n"
                           "             VALUES (?1, ?2, CURRENT_TIMESTAMP)\n"
                           "             ON CONFLICT(name) DO NOTHING");
    for (const std::string& name : names) run(create, {format::tag_id_for_name(name), name});
  }
  (void)conn.execute("DELETE FROM item_tags WHERE item_id = ?1 AND item_type = 'page'",
                     {page_id});
  if (names.empty()) return;
  auto find = prepared(conn, "SELECT id FROM tags WHERE name = ?1 COLLATE NOCASE");
  auto link = prepared(
      conn, "INSERT OR IGNORE INTO item_tags (tag_id, item_id, item_type) VALUES (?1, ?2, 'page')");
  if (!find) return;
  for (const std::string& name : names) {
    auto tag_id = query_row(*find, {name}, [](Row& row) { return row.text(0); });
    if (tag_id) run(link, {*tag_id, page_id});
  }
}

}  // namespace kestry::db
