/*
 * Runs fixed SELECTs on the caller's connection and turns their rows into plain structs, strings
 * and pairs. Column values are read by position, so the order of a SELECT list and the indexes in
 * its reader must change together. The simple lists leave preparing, stepping and skipping to the
 * shared query helpers. The dated task list steps its own statement instead, because a callback
 * decides which rows count towards its limit.
 */
#include "db/assistant_rows.h"

#include "db/query.h"

namespace kestry::db {
namespace {

// Serves both link queries, so each must select the item id first and the linked value second.
ItemLinkRow read_link(Row& row) { return {row.text(0), row.text(1)}; }

}  // namespace

std::vector<ItemLinkRow> list_item_tag_name_rows(const Connection& conn,
                                                 const std::string& item_type) {
  // The inner join leaves out a link whose tag row no longer exists.
  return query_list_skipping(conn,
                             "SELECT it.item_id, t.name\n"
                             "               FROM item_tags it\n"
                             "               JOIN tags t ON t.id = it.tag_id\n"
                             "               WHERE it.item_type = ?1",
                             {item_type}, read_link);
}

std::vector<ItemLinkRow> list_item_page_link_rows(const Connection& conn,
                                                  const std::string& item_type) {
  return query_list_skipping(conn,
                             "SELECT item_id, page_id FROM item_pages WHERE item_type = ?1",
                             {item_type}, read_link);
}

std::vector<OpenTaskRow> list_open_task_rows(const Connection& conn) {
  // A NULL status makes NOT IN yield NULL, so such a task is left out too. "Done" is lowered to
  // "done" and excluded.
  return query_list_skipping(
      conn,
      "SELECT id, title, status, priority, due_date, deadline, page_id\n"
      "         FROM tasks\n"
      "         WHERE LOWER(status) NOT IN ('done', 'completed')",
      {}, [](Row& row) {
        return OpenTaskRow{row.text(0),          row.text(1),          row.text(2),
                           row.optional_text(3), row.optional_text(4), row.optional_text(5),
                           row.optional_text(6)};
      });
}

std::vector<EventRow> list_event_rows(const Connection& conn) {
  return query_list_skipping(
      conn,
      "SELECT id, title, date, start_time, end_time, is_all_day, page_id\n"
      "         FROM events",
      {}, [](Row& row) {
        EventRow e;
        e.id = row.text(0);
        e.title = row.text(1);
        e.date = row.optional_text(2);
        e.start_time = row.text(3);
        e.end_time = row.text(4);
        e.is_all_day = row.integer_or_zero(5) != 0;
        e.page_id = row.optional_text(6);
        return e;
      });
}

std::vector<std::pair<std::string, std::optional<std::string>>> list_tag_list_rows(
    const Connection& conn) {
  // The LEFT JOIN keeps tags without a parent, or whose parent row is gone; their second value is
  // then empty.
  return query_list_skipping(conn,
                             "SELECT t.name, p.name\n"
                             "         FROM tags t\n"
                             "         LEFT JOIN tags p ON p.id = t.parent_id\n"
                             "         ORDER BY t.name ASC\n"
                             "         LIMIT 30",
                             {}, [](Row& row) {
                               return std::pair<std::string, std::optional<std::string>>(
                                   row.text(0), row.optional_text(1));
                             });
}

std::optional<std::string> query_page_title_either_id(const Connection& conn,
                                                      const std::string& id) {
  // For "plan" this looks up "plan" and "plan.md"; for "plan.md" it looks up "plan.md" and
  // "plan.md.md".
  auto title = query_row_first_text(conn, "SELECT title FROM pages WHERE id = ?1 OR id = ?2 LIMIT 1",
                                    {id, id + ".md"});
  if (!title) return std::nullopt;
  return std::move(*title);
}

std::optional<std::pair<std::string, std::string>> query_page_title_content_either_id(
    const Connection& conn, const std::string& id) {
  auto row = query_row_text_pair(
      conn, "SELECT title, content FROM pages WHERE id = ?1 OR id = ?2 LIMIT 1", {id, id + ".md"});
  if (!row) return std::nullopt;
  return std::move(*row);
}

std::vector<std::string> list_fts_page_ids(const Connection& conn, const std::string& expression) {
  // Binding does not make the expression plain text: FTS5 still parses it as query syntax, and a
  // malformed one fails the query. Better matches have a lower rank, so ascending order puts them
  // first.
  return query_text_list(
      conn, "SELECT id FROM pages_fts WHERE pages_fts MATCH ?1 ORDER BY rank LIMIT 8", {expression});
}

std::vector<std::string> list_recent_page_ids(const Connection& conn) {
  // A NULL content fails this comparison as well, so those pages are left out along with the empty
  // ones.
  return query_text_list(
      conn, "SELECT id FROM pages WHERE content != '' ORDER BY updated_at DESC LIMIT 12", {});
}

std::vector<std::string> list_manual_scope_page_ids(const Connection& conn, const std::string& id) {
  // An exact prefix, not LIKE: "_" and "%" are page-name characters here, and case matters.
  // The prefix `id` + "/" is written as the byte range [`id` + "/", `id` + "0") ("0" follows
  // "/"), which holds exactly the ids that start with it and, unlike a substr test, can be read
  // from the id index instead of every page.
  return query_text_list(conn,
                         "SELECT id FROM pages WHERE id = ?1 OR (id >= ?2 AND id < ?3) "
                         "OR parent_id = ?1",
                         {id, id + "/", id + "0"});
}

std::vector<DatedTaskRow> list_dated_task_rows(const Connection& conn,
                                               const std::function<bool(const DatedTaskRow&)>& keep,
                                               std::size_t count) {
  std::vector<DatedTaskRow> rows;
  auto stmt = conn.prepare(
      "SELECT t.id, t.title, t.status, t.due_date, t.page_id FROM tasks t "
      "WHERE t.due_date IS NOT NULL AND t.due_date != ''");
  // Prepared once and run again for each kept row that has a page.
  auto title = conn.prepare("SELECT title FROM pages WHERE id = ?1");
  if (!stmt || !title) return rows;
  // The limit counts kept rows, which SQL cannot know, so it is tested here and not with LIMIT. A
  // count of 0 returns before the first step.
  while (rows.size() < count) {
    auto has_row = stmt->step();
    // A failed step ends the list just as the last row does; the rows gathered so far are
    // returned.
    if (!has_row || !*has_row) break;
    Row row = stmt->row();
    DatedTaskRow r{row.text(0), row.text(1), row.text(2), row.text(3), row.optional_text(4), {}};
    // Checked after the columns are read and before the callback, so keep is not handed a row with
    // a failed read.
    if (row.failed() || !keep(r)) continue;
    if (r.page_id) {
      auto found = query_row(*title, {*r.page_id}, [](Row& t) { return t.optional_text(0); });
      // A page that no longer exists gives no rows, and the task stays without a title. Other
      // errors drop the task.
      if (!found && !found.error().is_no_rows()) continue;
      if (found) r.page_title = std::move(*found);
    }
    rows.push_back(std::move(r));
  }
  return rows;
}

}  // namespace kestry::db
