/*
 * Builds the SQL for task writes and reads and turns result rows into task structs. The reads of
 * whole tasks share one 17-column layout, so one row reader serves the select with the page join
 * and the one without. A scope read joins three pieces of SQL, the page walk, a select list and
 * the filter with its order, around one parameter: the scope's page id or NULL. The full list is
 * then completed from side queries, while the short one stops once it has enough tasks.
 */
#include "db/task_rows.h"

#include <algorithm>
#include <unordered_map>

#include "db/column_update.h"
#include "db/item_link_rows.h"
#include "db/query.h"
#include "db/statement.h"
#include "db/tag_rows.h"
#include "db/transaction.h"

namespace kestry::db {
namespace {

// Columns 0 to 13 of the layout. read_task_row goes by position, so a column added or moved here
// shifts the indexes after it.
constexpr const char* kTaskColumnsToPage =
    "SELECT t.id, t.title, t.description, t.status, t.priority, t.due_date, t.deadline, "
    "t.recurring, t.recurring_frequency, t.notifications, t.notification_time, "
    "t.notification_dismissed, t.block_anchor, t.page_id, ";

const std::string kTaskColumns = std::string(kTaskColumnsToPage) +
                                 "p.title AS source_title, t.created_at, t.updated_at FROM tasks t "
                                 "LEFT JOIN pages p ON t.page_id = p.id";

// The same select list without the join: the source title is left for the caller to read.
const std::string kTaskColumnsNoSource = std::string(kTaskColumnsToPage) +
                                         "NULL AS source_title, t.created_at, t.updated_at "
                                         "FROM tasks t";

// With a NULL ?1 the first select finds no page, because id = NULL is not true, and SubTree stays
// empty. For page A with child B it yields A and B.
constexpr const char* kScopeWalk =
    "WITH RECURSIVE SubTree AS (SELECT id FROM pages WHERE id = ?1 UNION SELECT p.id FROM "
    "pages p JOIN SubTree st ON p.parent_id = st.id) ";

// A NULL scope passes every task. EXISTS keeps a task linked to two pages of the scope from
// appearing twice. The date key is the deadline whenever one is set: a deadline on the 10th with a
// due date on the 1st sorts under the 10th.
constexpr const char* kScopeFilterAndOrder =
    " WHERE ?1 IS NULL OR t.page_id IN (SELECT id FROM SubTree) OR EXISTS (SELECT 1 FROM "
    "item_pages ip WHERE ip.item_id = t.id AND ip.item_type = 'task' AND ip.page_id IN "
    "(SELECT id FROM SubTree)) ORDER BY CASE WHEN t.status IN ('Done', 'done', 'completed') "
    "THEN 1 ELSE 0 END ASC, COALESCE(t.deadline, t.due_date) ASC NULLS LAST, t.created_at "
    "DESC";

}  // namespace

// A page id alone makes the source type "page". The title keeps its default when column 14 is
// NULL, as it is for a page without a row and in the select without the join.
ScopedTask read_task_row(Row& row) {
  ScopedTask t;
  t.recurring = row.flag(7);
  t.notifications = row.flag(9);
  t.notification_dismissed = row.integer_or_zero(11) != 0;
  t.page_id = row.optional_text(13);
  if (auto title = row.optional_text(14)) t.source_title = std::move(*title);
  if (t.page_id) t.source_type = "page";
  t.id = row.text(0);
  t.title = row.text(1);
  t.description = row.optional_text(2);
  t.status = row.text(3);
  t.priority = row.optional_text(4);
  t.due_date = row.optional_text(5);
  t.deadline = row.optional_text(6);
  t.recurring_frequency = row.optional_text(8);
  t.notification_time = row.optional_text(10);
  t.block_anchor = row.optional_text(12);
  t.created_at = row.optional_text(15);
  t.updated_at = row.optional_text(16);
  return t;
}

// Links that already hold the own page keep their order: p1 with {p2} gives {p1, p2}, but with
// {p2, p1} it stays {p2, p1}.
std::vector<std::string> page_first(const std::optional<std::string>& page_id,
                                    std::vector<std::string> links) {
  if (page_id && std::find(links.begin(), links.end(), *page_id) == links.end())
    links.insert(links.begin(), *page_id);
  return links;
}

// The conflict clause updates the row in place, where a REPLACE would delete and insert it anew. A
// NULL due date clears the stored one, unlike a NULL deadline or page. Values bind by position, in
// column-list order.
DbStatus upsert_task(const Connection& conn, const TaskWrite& t) {
  return status_of(conn.execute(
      "INSERT INTO tasks (id, title, description, status, priority, due_date, deadline, "
      "recurring, recurring_frequency, notifications, notification_time, "
      "notification_dismissed, block_anchor, page_id, created_at, updated_at) VALUES (?, ?, ?, "
      "?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, CURRENT_TIMESTAMP, CURRENT_TIMESTAMP) ON CONFLICT(id) DO "
      "UPDATE SET title=excluded.title, description=excluded.description, "
      "status=excluded.status, priority=excluded.priority, due_date=excluded.due_date, "
      "deadline=COALESCE(excluded.deadline, tasks.deadline), recurring=excluded.recurring, "
      "recurring_frequency=excluded.recurring_frequency, "
      "notifications=excluded.notifications, notification_time=excluded.notification_time, "
      "notification_dismissed=excluded.notification_dismissed, "
      "block_anchor=excluded.block_anchor, page_id=COALESCE(excluded.page_id, tasks.page_id), "
      "updated_at=CURRENT_TIMESTAMP",
      {t.id, t.title, t.description, t.status, t.priority, t.due_date, t.deadline,
       t.recurring ? 1 : 0, t.recurring_frequency, t.notifications ? 1 : 0, t.notification_time,
       t.notification_dismissed ? 1 : 0, t.block_anchor, t.page_id}));
}

DbStatus update_task_columns(const Connection& conn, const std::string& id,
                             const std::vector<std::pair<std::string, SqlValue>>& sets) {
  return update_columns_by_id(conn, "tasks", id, sets);
}

DbResult<TaskChangeRow> query_task_change_row(const Connection& conn, const std::string& id) {
  return query_row(conn,
                   "SELECT page_id, title, status, priority, due_date FROM tasks WHERE id = ?1",
                   {id}, [](Row& row) {
                     TaskChangeRow r;
                     r.page_id = row.optional_text(0);
                     r.title = row.text(1);
                     r.status = row.text(2);
                     r.priority = row.optional_text(3);
                     r.due_date = row.optional_text(4);
                     return r;
                   });
}

DbStatus delete_task_rows(const Connection& conn, const std::string& id) {
  for (const char* sql : {"DELETE FROM item_tags WHERE item_id = ? AND item_type = 'task'",
                          "DELETE FROM item_pages WHERE item_id = ? AND item_type = 'task'",
                          "DELETE FROM subtasks WHERE task_id = ?"}) {
    // An error here means the savepoint could not be begun or released, or SQLite ended the
    // transaction. Going on after such an end would delete the task outside the transaction, where
    // the caller could no longer roll it back.
    if (auto kept = execute_undoing_failure(conn, sql, {id}); !kept) return kept;
  }
  return status_of(conn.execute("DELETE FROM tasks WHERE id = ?", {id}));
}

DbResult<ScopedTask> query_task_by_id(const Connection& conn, const std::string& id) {
  return query_row(conn, kTaskColumns + " WHERE t.id = ?1 LIMIT 1", {id}, read_task_row);
}

DbResult<std::vector<ScopedTask>> query_scoped_tasks(const Connection& conn,
                                                     const std::optional<std::string>& scope) {
  auto stmt = conn.prepare(kScopeWalk + kTaskColumns + kScopeFilterAndOrder);
  if (!stmt) return stmt.error();
  const Params params{scope};
  if (auto bound = stmt->bind(params); !bound) return bound.error();
  // A failure on the very first step is answered as an error, before any side list is read.
  if (auto first = stmt->step(); !first) return first.error();

  std::unordered_map<std::string, std::vector<std::string>> links, tags;
  std::unordered_map<std::string, std::vector<Subtask>> subtasks;
  for (auto& [task, page] : list_task_page_links(conn)) links[task].push_back(std::move(page));
  for (auto& [task, tag] : list_task_tag_links(conn)) tags[task].push_back(std::move(tag));
  for (auto& [task, sub] : list_all_subtasks(conn)) subtasks[task].push_back(std::move(sub));

  std::vector<ScopedTask> tasks = query_list_skipping(*stmt, params, read_task_row);
  for (ScopedTask& t : tasks) {
    auto found = links.find(t.id);
    // Moving the lists out of the maps relies on task ids being unique: a second row with the same
    // id would find its lists already emptied.
    t.page_ids = page_first(
        t.page_id, found == links.end() ? std::vector<std::string>() : std::move(found->second));
    if (auto it = tags.find(t.id); it != tags.end()) t.tags = std::move(it->second);
    if (auto it = subtasks.find(t.id); it != subtasks.end()) t.subtasks = std::move(it->second);
  }
  return tasks;
}

DbResult<std::vector<ScopedTask>> query_scoped_task_heads(
    const Connection& conn, const std::optional<std::string>& scope, std::size_t count,
    const std::function<bool(const ScopedTask&)>& keep) {
  // Sorting without the join spares a page lookup per task; the scan order, and so the order
  // of equal keys, is the joined statement's.
  auto stmt = conn.prepare(kScopeWalk + kTaskColumnsNoSource + kScopeFilterAndOrder);
  if (!stmt) return stmt.error();
  if (auto bound = stmt->bind({scope}); !bound) return bound.error();
  std::vector<ScopedTask> tasks;
  // The size check below runs only after a push, so without this return a count of 0 would still
  // give one task. Coming after prepare and bind, it still reports their errors.
  if (count == 0) return tasks;
  auto walked = step_rows_while(*stmt, [&](Row& row) {
    ScopedTask t = read_task_row(row);
    // `keep` runs before the title is read, so it sees the default source title even for a task on
    // a page, and empty page, tag and subtask lists. Rejected and unreadable rows do not use up
    // the count.
    if (row.failed() || !keep(t)) return true;
    if (t.page_id) {
      // The joined row would have failed on a title it cannot read.
      auto title = query_row(conn, "SELECT title FROM pages WHERE id = ?1", {*t.page_id},
                             [](Row& r) { return r.optional_text(0); });
      // A NULL title or a missing page row keeps the task under its default title; any other error
      // drops the task and the walk goes on.
      if (title && *title) t.source_title = std::move(**title);
      if (!title && !title.error().is_no_rows()) return true;
    }
    tasks.push_back(std::move(t));
    return tasks.size() < count;
  });
  // An error that ends the walk discards the tasks gathered so far.
  if (!walked) return walked.error();
  return tasks;
}

std::optional<std::string> page_title_of_row(const Connection& conn, const std::string& page_id) {
  auto title = query_row_first_text(conn, "SELECT title FROM pages WHERE id = ?", {page_id});
  if (!title) return std::nullopt;
  return std::move(*title);
}

}  // namespace kestry::db
