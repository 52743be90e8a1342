/*
 * Reads and writes the subtasks table on the connection passed in. The reads share one column list
 * and one row reader, which depend on each other by position. The list for one task reports a
 * statement that cannot start, while the list of all has no way to report an error. The writes
 * drop the number of changed rows, so updating or deleting an id that does not exist counts as
 * success.
 */
#include "db/subtask_rows.h"

#include "db/query.h"
#include "db/statement.h"

namespace kestry::db {
namespace {

// The order here fixes the indexes in read_subtask_row; change both together.
constexpr const char* kColumns =
    "SELECT id, task_id, title, status, priority, deadline, created_at FROM subtasks";

}  // namespace

Subtask read_subtask_row(Row& row) {
  Subtask s;
  s.id = row.text(0);
  s.task_id = row.text(1);
  s.title = row.text(2);
  s.status = row.text(3);
  s.priority = row.text(4);
  s.deadline = row.optional_text(5);
  s.created_at = row.optional_text(6);
  return s;
}

DbResult<std::vector<Subtask>> list_subtasks_for_task(const Connection& conn,
                                                      const std::string& task_id) {
  auto stmt = conn.prepare(std::string(kColumns) + " WHERE task_id = ?1 ORDER BY created_at ASC");
  if (!stmt) return stmt.error();
  const Params params{task_id};
  // A statement that cannot start is an error; rows that cannot be read are left out.
  if (auto bound = stmt->bind(params); !bound) return bound.error();
  // Only probes for an error: its row is not read here.
  if (auto first = stmt->step(); !first) return first.error();
  return query_list_skipping(*stmt, params, read_subtask_row);
}

std::vector<std::pair<std::string, Subtask>> list_all_subtasks(const Connection& conn) {
  return query_list_skipping(conn, std::string(kColumns) + " ORDER BY created_at ASC", {},
                             [](Row& row) {
                               std::string task_id = row.text(1);
                               return std::make_pair(std::move(task_id), read_subtask_row(row));
                             });
}

DbResult<Subtask> query_subtask(const Connection& conn, const std::string& id) {
  return query_row(conn, std::string(kColumns) + " WHERE id = ?1", {id}, read_subtask_row);
}

// s.created_at is ignored. CURRENT_TIMESTAMP has whole seconds, so subtasks added within one
// second tie in the created_at order.
DbStatus insert_subtask(const Connection& conn, const Subtask& s) {
  auto done = conn.execute(
      "INSERT INTO subtasks (id, task_id, title, status, priority, deadline, created_at)\n"
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, CURRENT_TIMESTAMP)",
      {s.id, s.task_id, s.title, s.status, s.priority, s.deadline});
  if (!done) return done.error();
  return {};
}

DbStatus update_subtask_columns(const Connection& conn, const std::string& id,
                                const std::vector<std::pair<std::string, SqlValue>>& sets) {
  if (sets.empty()) return {};
  // Column names go into the SQL as text, so they must not come from input; the values are bound.
  // Setting title and status gives "SET title = ?, status = ? WHERE id = ?", with id as the third
  // value.
  std::string sql = "UPDATE subtasks SET ";
  Params params;
  for (size_t i = 0; i < sets.size(); ++i) {
    if (i > 0) sql += ", ";
    sql += sets[i].first + " = ?";
    params.push_back(sets[i].second);
  }
  sql += " WHERE id = ?";
  params.push_back(id);
  auto done = conn.execute(sql, params);
  if (!done) return done.error();
  return {};
}

DbStatus delete_subtask_row(const Connection& conn, const std::string& id) {
  auto done = conn.execute("DELETE FROM subtasks WHERE id = ?1", {id});
  if (!done) return done.error();
  return {};
}

}  // namespace kestry::db
